// "%g" of a double. The C library's conversion is exact but slow; most numbers in a
// view are integers or short decimals, whose text is found exactly here. When
// value x 10^k rounds to an integer m below 10^15 for some small k, the value lies
// within m x 2^-53 of m / 10^k, less than one unit of m away; rounding m to six
// significant digits then gives the digits "%g" shows, unless m sits exactly halfway.
// A halfway m is decided only when the value is exactly m / 10^k (printf rounds an
// exact half to even). Everything else goes to the C library. Whole numbers are told
// from the bits of the double: floor and a cast to an integer each switch the x87
// rounding mode twice, which costs more than all the rest.
#include "numbertext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tessik_limits.h"

namespace {

const double kLargestFixed = 1e6;    // from here on "%g" uses the exponent form
const double kSmallestFixed = 1e-4;  // below this too
const double kLargestScaled = 1e15;  // a scaled value below this is exact to within one unit
const int kMostDecimals = 10;
const int kSignificantDigits = 6;
const unsigned kSixDigitLimit = 1000000;
// A double: sign bit, 11 exponent bits biased by 1023, 52 fraction bits.
const int kFractionBits = 52;
const int kExponentBias = 1023;

// The rounding below works on 32-bit integers where m fits in them (most do), and on
// 64-bit ones otherwise: 64-bit division is a library call on this processor, and even
// its comparisons and products take two instructions each.

// Compared, not divided.
template <typename Unsigned>
int CountDigits(Unsigned m)
{
    const int most = std::numeric_limits<Unsigned>::digits10 + 1;
    int count = 1;
    for (Unsigned power = 10; count < most && m >= power; power *= 10)
        ++count;
    return count;
}

template <typename Unsigned>
Unsigned PowerOf(Unsigned base, int exponent)
{
    Unsigned power = 1;
    while (exponent-- > 0)
        power *= base;
    return power;
}

// True when magnitude is exactly m / 10^decimals (decimals at most kMostDecimals).
template <typename Unsigned>
bool IsExactDecimal(double magnitude, Unsigned m, int decimals)
{
    Unsigned fives = PowerOf<Unsigned>(5, decimals);
    if (m % fives != 0)
        return false;  // m / 10^decimals has no binary form
    return magnitude * static_cast<double>(1u << decimals) == static_cast<double>(m / fives);
}

// True when scaled, positive and below 2^53, is a whole number, given in *m. The
// double's two halves are looked at apart: 64-bit shifts by a variable count take a
// dozen instructions here.
bool WholeNumber(double scaled, unsigned long long* m)
{
    unsigned long long bits;
    memcpy(&bits, &scaled, sizeof bits);
    const unsigned low = static_cast<unsigned>(bits);
    const unsigned high = static_cast<unsigned>(bits >> 32);
    const int kHighFractionBits = kFractionBits - 32;
    int exponent = static_cast<int>(high >> kHighFractionBits) - kExponentBias;  // no sign bit
    if (exponent < 0 || exponent > kFractionBits)
        return false;
    unsigned significandHigh = (high & ((1u << kHighFractionBits) - 1)) | (1u << kHighFractionBits);
    int fractionBits = kFractionBits - exponent;
    if (fractionBits >= 32) {
        int shift = fractionBits - 32;
        if (low != 0 || (significandHigh & ((1u << shift) - 1)) != 0)
            return false;
        *m = significandHigh >> shift;
        return true;
    }
    if (fractionBits > 0 && (low & (~0u >> (32 - fractionBits))) != 0)
        return false;
    *m = (static_cast<unsigned long long>(significandHigh) << (32 - fractionBits)) |
         (fractionBits > 0 ? low >> fractionBits : low);
    return true;
}

// m rounded to six significant digits into *digits, with *decimals adjusted and the
// fraction's trailing zeros dropped; false when the rounding cannot be decided here or
// carries into a seventh digit.
template <typename Unsigned>
bool RoundToSixDigits(double magnitude, Unsigned m, unsigned* digits, int* decimals)
{
    int cut = CountDigits(m) - kSignificantDigits;
    if (cut > 0) {
        Unsigned unit = PowerOf<Unsigned>(10, cut);
        Unsigned kept = m / unit;
        Unsigned rest = m % unit;
        Unsigned half = unit / 2;
        if (rest == half) {
            if (!IsExactDecimal(magnitude, m, *decimals))
                return false;
            kept += kept % 2;
        } else if (rest > half) {
            ++kept;
        }
        m = kept;
        *decimals -= cut;
    }
    if (m >= kSixDigitLimit)
        return false;
    unsigned shown = static_cast<unsigned>(m);
    while (*decimals > 0 && shown % 10 == 0) {
        shown /= 10;
        --*decimals;
    }
    *digits = shown;
    return *decimals >= 0;
}

// The digits of m (at most six) with a decimal point before the last decimals ones,
// and a NUL, into out; -1 when they do not fit in size bytes. Written from the end.
int WriteDecimal(bool negative, unsigned m, int decimals, char* out, size_t size)
{
    int count = CountDigits(m);
    if (count <= decimals)
        count = decimals + 1;  // leading zeros of 0.00ddd
    int length = (negative ? 1 : 0) + count + (decimals > 0 ? 1 : 0);
    if (static_cast<size_t>(length) >= size)
        return -1;
    out[length] = 0;
    char* at = out + length;
    for (int i = 0; i < count; ++i) {
        if (i == decimals && decimals > 0)
            *--at = '.';
        *--at = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    if (negative)
        *--at = '-';
    return length;
}

int FormatShortDecimal(double value, char* out, size_t size)
{
    if (value == 0) {
        if (std::signbit(value) || size < 2)
            return -1;
        out[0] = '0';
        out[1] = 0;
        return 1;
    }
    bool negative = value < 0;
    double magnitude = negative ? -value : value;
    if (!(magnitude >= kSmallestFixed && magnitude < kLargestFixed))
        return -1;  // also NaN
    double scale = 1;
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals, scale *= 10) {
        double scaled = magnitude * scale;
        if (scaled >= kLargestScaled)
            return -1;
        unsigned long long m;
        if (!WholeNumber(scaled, &m))
            continue;
        unsigned digits = 0;
        int shown = decimals;
        bool rounded = m <= std::numeric_limits<unsigned>::max()
                           ? RoundToSixDigits(magnitude, static_cast<unsigned>(m), &digits, &shown)
                           : RoundToSixDigits(magnitude, m, &digits, &shown);
        if (!rounded)
            return -1;
        return WriteDecimal(negative, digits, shown, out, size);
    }
    return -1;
}

}  // namespace

int FormatNumber(double value, char* out, size_t size)
{
    int length = FormatShortDecimal(value, out, size);
    if (length >= 0)
        return length;
    length = snprintf(out, size, TESSIK_NUMBER_FORMAT, value);
    return length < 0 ? 0 : length;
}
