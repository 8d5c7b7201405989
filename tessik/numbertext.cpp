// "%g" of a double. The C library's conversion is exact but slow; most numbers in a
// view are integers or short decimals, whose text is found exactly here: when
// value x 10^k is an integer m of at most six digits for some small k, the value lies
// within a few units in the last place of m / 10^k, far inside the rounding interval
// of its sixth digit, so "%g" shows exactly the digits of m. Everything else goes to
// the C library.
#include "numbertext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tessik_limits.h"

namespace {

const double kLargestFixed = 1e6;   // from here on "%g" uses the exponent form
const double kSmallestFixed = 1e-4; // below this too
const int kMostDecimals = 10;

// The digits of m (at most six) with a decimal point before the last decimals ones.
int WriteDecimal(bool negative, long m, int decimals, char* out)
{
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    while (count <= decimals)
        digits[count++] = '0';  // leading zeros of 0.00ddd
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

bool FormatShortDecimal(double value, char* out, size_t size)
{
    if (value == 0) {
        if (std::signbit(value))
            return false;
        out[0] = '0';
        out[1] = 0;
        return true;
    }
    bool negative = value < 0;
    double magnitude = negative ? -value : value;
    if (!(magnitude >= kSmallestFixed && magnitude < kLargestFixed))
        return false;  // also NaN
    double scale = 1;
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals, scale *= 10) {
        double scaled = magnitude * scale;
        if (scaled >= kLargestFixed)
            return false;  // seven or more significant digits
        if (scaled != std::floor(scaled))
            continue;
        char text[32];  // sign, "0.", up to ten decimals, NUL
        size_t length = WriteDecimal(negative, static_cast<long>(scaled), decimals, text);
        if (length >= size)
            return false;
        memcpy(out, text, length + 1);
        return true;
    }
    return false;
}

}  // namespace

int FormatNumber(double value, char* out, size_t size)
{
    if (FormatShortDecimal(value, out, size)) {
        int length = 0;
        while (out[length])
            ++length;
        return length;
    }
    int length = snprintf(out, size, TESSIK_NUMBER_FORMAT, value);
    return length < 0 ? 0 : length;
}
