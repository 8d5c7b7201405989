// The shortest "%.Pg" text, P from 6 to 17, that strtod reads back as the same double.
// The C library's conversions are exact but slow; most numbers in a view are integers
// or short decimals, whose text is found here. When value x 10^k is a whole number m
// below 10^15 for some small k, m / 10^k is the candidate: it is the text when it
// reads back as the value, which one correctly rounded division tells (both operands
// are exact doubles). No shorter text of at most 15 digits reads back then, since two
// such decimals never share a double, and "%.Pg" with P = max(6, digits of m) shows
// exactly m / 10^k. Everything else goes to the C library. Whole numbers are told from
// the bits of the double: floor and a cast to an integer each switch the x87 rounding
// mode twice, which costs more than all the rest.
#include "numbertext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#define TESSIK_NUMBER_FORMAT       "%.*g" /* with the precision that reads back */

namespace {

const double kSmallestFixed = 1e-4;  // below this "%g" uses the exponent form
const double kLargestScaled = 1e15;  // a whole number below this has at most 15 digits
const int kMostDecimals = 10;
const int kLeastPrecision = 6;
const int kUniquePrecision = 15;  // no two decimals of this many digits share a double
const int kLongestPrecision = 17;  // every double reads back from this many
// A double: sign bit, 11 exponent bits biased by 1023, 52 fraction bits.
const int kFractionBits = 52;
const int kExponentBias = 1023;
// The x87 control word's precision control: bits 8 and 9, 2 = 53-bit significands.
const unsigned short kPrecisionControl = 0x0300;
const unsigned short kPrecision53 = 0x0200;

// The digit work below is done on 32-bit integers where m fits in them (most do), and
// on 64-bit ones otherwise: 64-bit division is a library call on this processor, and
// even its comparisons and products take two instructions each.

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

// True when m / power, both exact doubles, reads back as magnitude. x87 arithmetic at
// the precision the host set may round twice (to that precision, then to a double);
// with the precision control at 53 bits one division rounds as strtod does. The host's
// control word is given back at once. No SSE2: any i686 processor runs this.
bool QuotientIs(double magnitude, unsigned long long m, double power)
{
    volatile double dividend = static_cast<double>(m);
    volatile double divisor = power;
    unsigned short saved = 0;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    const unsigned short doublePrecision = static_cast<unsigned short>((saved & ~kPrecisionControl) | kPrecision53);
    __asm__ volatile("fldcw %0" : : "m"(doublePrecision) : "memory");
    volatile double quotient = dividend / divisor;
    __asm__ volatile("fldcw %0" : : "m"(saved) : "memory");
    return quotient == magnitude;
}

// The count digits of m with a decimal point before the last decimals ones, and a NUL,
// into out; -1 when they do not fit in size bytes. Written from the end.
template <typename Unsigned>
int WriteDecimal(bool negative, Unsigned m, int count, int decimals, char* out, size_t size)
{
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

// m / 10^decimals as "%.Pg" shows it, P being the larger of six and m's significant
// digits; -1 when that takes the exponent form.
template <typename Unsigned>
int WriteShortest(bool negative, Unsigned m, int decimals, char* out, size_t size)
{
    int count = CountDigits(m);
    int exponent = count - 1 - decimals;  // of the leading digit
    while (decimals > 0 && m % 10 == 0) {
        m /= 10;
        --decimals;
        --count;
    }
    if (exponent >= kLeastPrecision) {
        // Only a whole number gets here; its trailing zeros are not significant.
        int significant = count;
        for (Unsigned rest = m; rest % 10 == 0; rest /= 10)
            --significant;  // m is not 0
        if (exponent >= significant)
            return -1;
    }
    return WriteDecimal(negative, m, count, decimals, out, size);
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
    if (!(magnitude >= kSmallestFixed && magnitude < kLargestScaled))
        return -1;  // also NaN
    double scale = 1;
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals, scale *= 10) {
        double scaled = magnitude * scale;
        if (scaled >= kLargestScaled)
            return -1;
        unsigned long long m;
        if (!WholeNumber(scaled, &m))
            continue;
        if (decimals > 0 && !QuotientIs(magnitude, m, scale))
            return -1;  // m / 10^k is a neighbour of the value, not its text
        return m <= std::numeric_limits<unsigned>::max()
                   ? WriteShortest(negative, static_cast<unsigned>(m), decimals, out, size)
                   : WriteShortest(negative, m, decimals, out, size);
    }
    return -1;
}

int Print(double value, int precision, char* out, size_t size)
{
    int length = snprintf(out, size, TESSIK_NUMBER_FORMAT, precision, value);
    return length < 0 ? 0 : length;
}

bool ReadsBack(const char* text, double value) { return strtod(text, nullptr) == value; }

// Significant digits of a "%g" text: from the first non-zero digit to the last one,
// before any exponent.
int SignificantDigits(const char* text)
{
    int count = 0, kept = 0;
    for (const char* at = text; *at && *at != 'e'; ++at) {
        if (*at < '0' || *at > '9' || (count == 0 && *at == '0'))
            continue;
        ++count;
        if (*at != '0')
            kept = count;
    }
    return kept;
}

// The library's texts, tried in order: six digits, then fifteen, which read back
// exactly when some text of at most fifteen digits does (it is the nearest of them),
// shortened to its significant digits; then sixteen and seventeen.
int FormatByLibrary(double value, char* out, size_t size)
{
    int length = Print(value, kLeastPrecision, out, size);
    if (!std::isfinite(value) || ReadsBack(out, value))
        return length;
    for (int precision = kUniquePrecision; precision < kLongestPrecision; ++precision) {
        length = Print(value, precision, out, size);
        if (!ReadsBack(out, value))
            continue;
        int significant = SignificantDigits(out);
        if (precision == kUniquePrecision && significant > kLeastPrecision && significant < precision)
            length = Print(value, significant, out, size);
        return length;
    }
    return Print(value, kLongestPrecision, out, size);
}

}  // namespace

int FormatNumber(double value, char* out, size_t size)
{
    int length = FormatShortDecimal(value, out, size);
    return length >= 0 ? length : FormatByLibrary(value, out, size);
}
