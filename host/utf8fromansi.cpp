// The tables: a code page's every byte, and every pair of a lead byte and another,
// converted once by the system.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "utf8fromansi.h"
#include "text.h"

namespace host {

namespace {

// Converts ANSI text to UTF-8 from tables that the constructor fills by asking the system about
// each byte and each pair. The constructor also settles the kind, which ConvertFromTables later
// branches on: table look-up, checked copy, or nothing held. AppendFromTables makes room in a
// string and runs that conversion, and Append falls back to the system's two calls when it fails.
// After construction the tables are only read.
constexpr unsigned kTrailBytes = 256;

bool IsSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Length of the well-formed UTF-8 sequence at text (no overlong form, no surrogate,
// nothing beyond U+10FFFF); 0 when none starts there.
size_t SequenceLength(const unsigned char* text, size_t left)
{
    const unsigned char c = text[0];
    auto continues = [&](size_t count) {
        // The count is checked before any byte is read, so a sequence cut off by the end of the
        // text is refused.
        if (left < count + 1)
            return false;
        for (size_t i = 1; i <= count; ++i)
            if ((text[i] & 0xC0) != 0x80)
                return false;
        return true;
    };
    if (c < 0x80)
        return 1;
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms.
    if (c < 0xC2)
        return 0;
    if (c < 0xE0)
        return continues(1) ? 2 : 0;
    if (c < 0xF0) {
        // After 0xE0 a second byte below 0xA0 is an overlong form; after 0xED one from 0xA0 up is
        // a surrogate, as ED A0 80 would be U+D800.
        if (!continues(2) || (c == 0xE0 && text[1] < 0xA0) || (c == 0xED && text[1] >= 0xA0))
            return 0;
        return 3;
    }
    if (c < 0xF5) {
        // After 0xF0 a second byte below 0x90 gives less than U+10000, and after 0xF4 one from
        // 0x90 up gives more than U+10FFFF.
        if (!continues(3) || (c == 0xF0 && text[1] < 0x90) || (c == 0xF4 && text[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

bool IsUtf8(const unsigned char* text, size_t size)
{
    for (size_t i = 0; i < size;) {
        if (text[i] < 0x80) {
            ++i;
            continue;
        }
        size_t length = SequenceLength(text + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

}  // namespace

// CP_ACP is turned into the real code page number, as the comparison with CP_UTF8 below needs it.
Utf8FromAnsi::Utf8FromAnsi(unsigned codePage) : codePage_(codePage == CP_ACP ? GetACP() : codePage)
{
    std::fill(leadIndex_, leadIndex_ + 256, kNoLead);
    if (codePage_ == CP_UTF8) {
        kind_ = Kind::Utf8;
        return;
    }
    CPINFO info;
    // Returning here leaves the kind at Other, so Append sends all text but empty text through the
    // system.
    if (!GetCPInfo(codePage_, &info) || info.MaxCharSize < 1 || info.MaxCharSize > 2)
        return;
    // A byte or pair is held when the system takes it as one valid character.
    auto code = [this](const char* bytes, int size) {
        Code held = {};
        wchar_t wide[2];
        // There is room for two units so that a pair read as two characters returns 2 and is
        // refused, where room for one would make the call fail.
        if (MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes, size, wide, 2) != 1 || IsSurrogate(wide[0]))
            return held;
        char utf8[4];
        int length = WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr);
        if (length < 1 || length > static_cast<int>(kMostBytesPerByte))
            return held;
        held.length = static_cast<uint8_t>(length);
        memcpy(held.bytes, utf8, static_cast<size_t>(length));
        return held;
    };
    for (unsigned c = 0; c < 256; ++c) {
        char byte = static_cast<char>(c);
        single_[c] = code(&byte, 1);
    }
    // Lead byte ranges come in pairs, ended by a zero pair.
    for (size_t range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range]; range += 2) {
        for (unsigned lead = info.LeadByte[range]; lead <= info.LeadByte[range + 1] && lead < 256; ++lead) {
            // The row number is taken before the row is added: 0 for the first lead byte, then 256
            // / 256 = 1 for the second.
            leadIndex_[lead] = static_cast<int>(pairs_.size() / kTrailBytes);
            for (unsigned trail = 0; trail < kTrailBytes; ++trail) {
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs_.push_back(code(pair, 2));
            }
        }
    }
    kind_ = Kind::Tables;
}

const Utf8FromAnsi& Utf8FromAnsi::Ansi()
{
    static const Utf8FromAnsi converter(CP_ACP);
    return converter;
}

char* Utf8FromAnsi::ConvertTables(const unsigned char* text, size_t size, char* out) const
{
    for (size_t i = 0; i < size;) {
        const unsigned c = text[i];
        const int lead = leadIndex_[c];
        const Code* held;
        if (lead == kNoLead) {
            held = &single_[c];
            ++i;
        } else {
            if (i + 1 == size)
                return nullptr;
            // Row 2 with trail byte 0x41 is entry 2 * 256 + 65 = 577.
            held = &pairs_[static_cast<size_t>(lead) * kTrailBytes + text[i + 1]];
            i += 2;
        }
        if (held->length == 0)
            return nullptr;
        // A held code is copied whole: the room a byte has covers it.
        memcpy(out, held->bytes, kMostBytesPerByte);
        // Only the real length is stepped over, so the next code overwrites the surplus bytes of
        // this one.
        out += held->length;
    }
    return out;
}

char* Utf8FromAnsi::ConvertFromTables(const char* text, size_t size, char* out) const
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    switch (kind_) {
    case Kind::Tables:
        return ConvertTables(bytes, size, out);
    case Kind::Utf8:
        if (!IsUtf8(bytes, size))
            return nullptr;
        memcpy(out, text, size);
        return out + size;
    case Kind::Other:
        break;
    }
    return size == 0 ? out : nullptr;
}

bool Utf8FromAnsi::AppendFromTables(const char* text, size_t size, std::string* utf8) const
{
    const size_t start = utf8->size();
    // With 5 bytes held and 2 bytes of text this makes 5 + 3 * 2 = 11; the string is cut back
    // below to the end reached, or to 5 on failure.
    utf8->resize(start + kMostBytesPerByte * size);
    char* end = ConvertFromTables(text, size, &(*utf8)[start]);
    utf8->resize(end ? static_cast<size_t>(end - utf8->data()) : start);
    return end != nullptr;
}

bool Utf8FromAnsi::Append(const char* text, size_t size, std::string* utf8) const
{
    if (AppendFromTables(text, size, utf8))
        return true;
    // The whole text is converted again, into strings of its own, so that utf8 stays as it was if
    // either step fails.
    std::wstring wide;
    std::string converted;
    if (!ToWide(text, size, codePage_, &wide) || !WideToUtf8(wide.data(), wide.size(), &converted))
        return false;
    utf8->append(converted);
    return true;
}

}  // namespace host
