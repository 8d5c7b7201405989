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

#include "tessik_limits.h"

namespace {

const double kLargestFixed = 1e6;    // from here on "%g" uses the exponent form
const double kSmallestFixed = 1e-4;  // below this too
const double kLargestScaled = 1e15;  // a scaled value below this is exact to within one unit
const int kMostDecimals = 10;
const int kSignificantDigits = 6;
const unsigned long long kSixDigitLimit = 1000000;
// A double: sign bit, 11 exponent bits biased by 1023, 52 fraction bits.
const int kFractionBits = 52;
const int kExponentBias = 1023;
const unsigned long long kImplicitBit = 1ULL << kFractionBits;

// Compared, not divided: 64-bit division is a library call on this processor.
int CountDigits(unsigned long long m)
{
    int count = 1;
    for (unsigned long long power = 10; count < 20 && m >= power; power *= 10)
        ++count;
    return count;
}

unsigned long long PowerOf(unsigned long long base, int exponent)
{
    unsigned long long power = 1;
    while (exponent-- > 0)
        power *= base;
    return power;
}

// True when magnitude is exactly m / 10^decimals (decimals at most kMostDecimals).
bool IsExactDecimal(double magnitude, unsigned long long m, int decimals)
{
    unsigned long long fives = PowerOf(5, decimals);
    if (m % fives != 0)
        return false;  // m / 10^decimals has no binary form
    return magnitude * static_cast<double>(1u << decimals) == static_cast<double>(m / fives);
}

// True when scaled, positive and below 2^53, is a whole number, given in *m.
bool WholeNumber(double scaled, unsigned long long* m)
{
    unsigned long long bits;
    memcpy(&bits, &scaled, sizeof bits);
    int exponent = static_cast<int>(bits >> kFractionBits) - kExponentBias;  // no sign bit
    if (exponent < 0 || exponent > kFractionBits)
        return false;
    unsigned long long significand = (bits & (kImplicitBit - 1)) | kImplicitBit;
    unsigned long long fraction = (1ULL << (kFractionBits - exponent)) - 1;
    if (significand & fraction)
        return false;
    *m = significand >> (kFractionBits - exponent);
    return true;
}

// m rounded to six significant digits into *digits, with *decimals adjusted and the
// fraction's trailing zeros dropped; false when the rounding cannot be decided here or
// carries into a seventh digit.
bool RoundToSixDigits(double magnitude, unsigned long long m, unsigned* digits, int* decimals)
{
    int cut = CountDigits(m) - kSignificantDigits;
    if (cut > 0) {
        unsigned long long unit = PowerOf(10, cut);
        unsigned long long kept = m / unit;
        unsigned long long rest = m % unit;
        unsigned long long half = unit / 2;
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
// and a NUL, into out; -1 when they do not fit in size bytes.
int WriteDecimal(bool negative, unsigned m, int decimals, char* out, size_t size)
{
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    while (count <= decimals)
        digits[count++] = '0';  // leading zeros of 0.00ddd
    size_t needed = (negative ? 1 : 0) + count + (decimals > 0 ? 1 : 0);
    if (needed >= size)
        return -1;
    int length = 0;
    if (negative)
        out[length++] = '-';
    for (int i = count - 1; i >= 0; --i) {
        out[length++] = digits[i];
        if (i == decimals && decimals > 0)
            out[length++] = '.';
    }
    out[length] = 0;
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
        if (!RoundToSixDigits(magnitude, m, &digits, &shown))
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
