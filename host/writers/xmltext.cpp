// One pass over the text; runs of bytes that need no escape are written whole.
#include "xmltext.h"

namespace host {

namespace {

const char kHex[] = "0123456789ABCDEF";
constexpr size_t kEscapeLength = 7;  // _xHHHH_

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

void WriteEscape(unsigned code, Output* out)
{
    char escape[kEscapeLength] = {'_', 'x', kHex[(code >> 12) & 15], kHex[(code >> 8) & 15], kHex[(code >> 4) & 15],
                                  kHex[code & 15], '_'};
    out->Write(escape, kEscapeLength);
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

// Writes the text, escaping markup always and, in strings, the characters above.
void WriteEscaped(std::string_view text, bool inString, Output* out)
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
        out->Write(text.data() + run, i - run);
        run = i + 1;
        if (entity)
            out->Write(entity, entityLength);
        else if (barred)
            WriteEscape(c, out);
        else if (literalEscape)
            WriteEscape('_', out);
        else {
            WriteEscape(0xFFC0 | (static_cast<unsigned char>(text[i + 2]) & 0x3F), out);
            run = i + 3;
            i += 2;
        }
    }
    out->Write(text.data() + run, text.size() - run);
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void WriteXmlString(std::string_view utf8, Output* out) { WriteEscaped(utf8, true, out); }
void WriteXmlAttribute(std::string_view utf8, Output* out) { WriteEscaped(utf8, false, out); }

bool NeedsPreservedSpace(std::string_view utf8)
{
    return !utf8.empty() && (IsWhiteSpace(utf8.front()) || IsWhiteSpace(utf8.back()));
}

}  // namespace host
