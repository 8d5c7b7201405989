// Which number texts are plain numbers. The grammar is checked by hand; strtod (slow,
// and most texts need none) only decides whether a large exponent still gives a finite
// number.
#include <cmath>
#include <cstdlib>
#include <string>

#include "sheet.h"

namespace host {

namespace {

// Fewer digits than this and an exponent of at most two digits: below 1e300, finite.
constexpr size_t kSafeDigits = 200;
constexpr size_t kSafeExponentDigits = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t Digits(std::string_view text, size_t* at)
{
    size_t start = *at;
    while (*at < text.size() && IsDigit(text[*at]))
        ++*at;
    return *at - start;
}

}  // namespace

bool IsPlainNumber(std::string_view text)
{
    // [+-] digits [. digits] [e [+-] digits], with at least one digit before the exponent.
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t mantissa = Digits(text, &at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += Digits(text, &at);
    }
    if (mantissa == 0)
        return false;
    size_t exponentDigits = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        exponentDigits = Digits(text, &at);
        if (exponentDigits == 0)
            return false;
    }
    if (at != text.size())
        return false;
    if (mantissa < kSafeDigits && exponentDigits <= kSafeExponentDigits)
        return true;
    std::string copy(text);
    return std::isfinite(strtod(copy.c_str(), nullptr));
}

}  // namespace host
