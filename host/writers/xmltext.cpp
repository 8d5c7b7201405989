// One pass over the text; runs of bytes that need no escape are written whole.
#include "xmltext.h"

#include <cstring>
#include <string>

namespace host {

namespace {

const char kHex[] = "0123456789ABCDEF";
constexpr size_t kEscapeLength = 7;  // _xHHHH_
static_assert(kEscapeLength <= kMostXmlBytesPerByte, "an escape of one byte fits");

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A "_xHHHH_" starts at i.
bool IsEscapeAt(std::string_view text, size_t i)
{
    if (text.size() - i < kEscapeLength || text[i + 1] != 'x' || text[i + kEscapeLength - 1] != '_')
        return false;
    for (size_t k = 2; k < kEscapeLength - 1; ++k)
        if (!IsHexDigit(text[i + k]))
            return false;
    return true;
}

char* PutEscape(unsigned code, char* at)
{
    char escape[kEscapeLength] = {'_', 'x', kHex[(code >> 12) & 15], kHex[(code >> 8) & 15], kHex[(code >> 4) & 15],
                                  kHex[code & 15], '_'};
    memcpy(at, escape, kEscapeLength);
    return at + kEscapeLength;
}

char* Put(char* at, const char* data, size_t size)
{
    memcpy(at, data, size);
    return at + size;
}

// The characters XML 1.0 allows below the blank are TAB, LF and CR; of the rest only
// U+FFFE and U+FFFF (EF BF BE, EF BF BF) are barred (UTF-8 from the system holds no
// lone surrogates).
bool IsBarredControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

bool IsNonCharacterAt(std::string_view text, size_t i)
{
    return static_cast<unsigned char>(text[i]) == 0xEF && text.size() - i >= 3 &&
           static_cast<unsigned char>(text[i + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF);
}

// The bytes that may need an escape: markup, control characters, the underscore of a
// literal escape and the first byte of U+FFFE and U+FFFF.
struct MaybeEscaped {
    bool byte[256] = {};
    MaybeEscaped()
    {
        for (int c = 0; c < 0x20; ++c)
            byte[c] = true;
        for (unsigned char c : {0x26, 0x3C, 0x3E, 0x22, 0x5F, 0xEF})  // & < > " _
            byte[c] = true;
    }
};

// Puts the text at at, escaping markup always and, in strings, the characters above;
// returns the end.
char* PutEscaped(std::string_view text, bool inString, char* at)
{
    static const MaybeEscaped maybe;
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!maybe.byte[c])
            continue;
        const char* entity = nullptr;
        size_t entityLength = 0;
        switch (c) {
        case '&': entity = "&amp;"; entityLength = 5; break;
        case '<': entity = "&lt;"; entityLength = 4; break;
        case '>': entity = "&gt;"; entityLength = 4; break;
        case '"': entity = inString ? nullptr : "&quot;"; entityLength = 6; break;
        case '\r': entity = "&#13;"; entityLength = 5; break;
        default: break;
        }
        bool barred = IsBarredControl(c);
        bool literalEscape = inString && c == '_' && IsEscapeAt(text, i);
        bool nonCharacter = c == 0xEF && IsNonCharacterAt(text, i);
        if (!entity && !barred && !literalEscape && !nonCharacter)
            continue;
        at = Put(at, text.data() + run, i - run);
        run = i + 1;
        if (entity)
            at = Put(at, entity, entityLength);
        else if (barred)
            at = PutEscape(c, at);
        else if (literalEscape)
            at = PutEscape('_', at);
        else {
            at = PutEscape(0xFFC0 | (static_cast<unsigned char>(text[i + 2]) & 0x3F), at);
            run = i + 3;
            i += 2;
        }
    }
    return Put(at, text.data() + run, text.size() - run);
}

void WriteEscaped(std::string_view text, bool inString, Output* out)
{
    std::string escaped(text.size() * kMostXmlBytesPerByte, '\0');
    out->Write(escaped.data(), static_cast<size_t>(PutEscaped(text, inString, &escaped[0]) - escaped.data()));
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

char* PutXmlString(std::string_view utf8, char* at) { return PutEscaped(utf8, true, at); }
void WriteXmlString(std::string_view utf8, Output* out) { WriteEscaped(utf8, true, out); }
void WriteXmlAttribute(std::string_view utf8, Output* out) { WriteEscaped(utf8, false, out); }

bool NeedsPreservedSpace(std::string_view utf8)
{
    return !utf8.empty() && (IsWhiteSpace(utf8.front()) || IsWhiteSpace(utf8.back()));
}

}  // namespace host
