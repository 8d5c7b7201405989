// Utf8FromAnsi against the system's own conversion (MultiByteToWideChar, then
// WideCharToMultiByte to UTF-8) in the code pages a host may run in.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/utf8fromansi.h"

namespace {

std::string SystemUtf8(unsigned codePage, const std::string& text)
{
    if (text.empty())
        return std::string();
    int units = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char digits[4];
    for (unsigned char c : bytes) {
        snprintf(digits, sizeof digits, "%02X ", c);
        hex += digits;
    }
    return hex;
}

// The texts whose conversion differs from the system's, the first few of them.
class Mismatches {
public:
    explicit Mismatches(const host::Utf8FromAnsi& converter, unsigned codePage) : converter_(converter), codePage_(codePage) {}
    void Check(const std::string& text)
    {
        std::string converted = "kept";  // appended to, never replaced
        bool ok = converter_.Append(text.data(), text.size(), &converted);
        std::string expected = "kept" + SystemUtf8(codePage_, text);
        if (ok && converted == expected)
            return;
        if (++count_ <= 5)
            first_ += Hex(text) + "-> " + (ok ? Hex(converted.substr(4)) : "failed") + "; ";
    }
    size_t Count() const { return count_; }
    const std::string& First() const { return first_; }

private:
    const host::Utf8FromAnsi& converter_;
    unsigned codePage_;
    size_t count_ = 0;
    std::string first_;
};

}  // namespace

TEST(HostUtf8FromAnsi, SameAsTheSystemForEveryByteAndPairOfBytes)
{
    // The process's own, the double-byte ones, UTF-8 and the single-byte ones.
    const unsigned codePages[] = {CP_ACP, 932, 936, 949, 950, CP_UTF8, 874, 1250, 1251, 1252, 1253, 1254, 1255,
                                  1256, 1257, 1258};
    for (unsigned codePage : codePages) {
        SCOPED_TRACE(codePage);
        host::Utf8FromAnsi converter(codePage);
        Mismatches mismatches(converter, codePage == CP_ACP ? GetACP() : codePage);
        for (unsigned first = 0; first < 256; ++first) {
            mismatches.Check(std::string(1, static_cast<char>(first)));
            for (unsigned second = 0; second < 256; ++second) {
                std::string pair = {static_cast<char>(first), static_cast<char>(second)};
                mismatches.Check(pair);
                mismatches.Check("a" + pair + "z");  // among other characters
            }
        }
        EXPECT_EQ(0u, mismatches.Count()) << mismatches.First();
    }
}

TEST(HostUtf8FromAnsi, Utf8IsCopiedWhenWellFormed)
{
    host::Utf8FromAnsi converter(CP_UTF8);
    // Every character, each in its shortest form.
    std::string all;
    for (unsigned code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        if (code < 0x80) {
            all += static_cast<char>(code);
        } else if (code < 0x800) {
            all += static_cast<char>(0xC0 | (code >> 6));
            all += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            all += static_cast<char>(0xE0 | (code >> 12));
            all += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            all += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            all += static_cast<char>(0xF0 | (code >> 18));
            all += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            all += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            all += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    std::string copied;
    EXPECT_TRUE(converter.AppendFromTables(all.data(), all.size(), &copied));
    EXPECT_TRUE(copied == all);
    EXPECT_TRUE(SystemUtf8(CP_UTF8, all) == all);

    // Longer sequences that are not UTF-8 go through the system.
    const char* illFormed[] = {"\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80",
                               "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE3\x81", "\xF0\x9F\x98",
                               "a\xE3\x81" "a", "\xF0\x9F\x98\x80\x80"};
    Mismatches mismatches(converter, CP_UTF8);
    for (const char* text : illFormed) {
        std::string held;
        EXPECT_FALSE(converter.AppendFromTables(text, strlen(text), &held)) << Hex(text);
        EXPECT_EQ("", held);
        mismatches.Check(text);
    }
    EXPECT_EQ(0u, mismatches.Count()) << mismatches.First();
}

TEST(HostUtf8FromAnsi, TablesHoldTheCodePagesCharacters)
{
    // Text of each code page converts from the tables, not through the system.
    struct Case { unsigned codePage; const char* text; const char* utf8; } cases[] = {
        {932, "\x93\xFA\x96\x7B\x8C\xEA \xC3\xBD\xC4 5\x81\x93", "日本語 ﾃｽﾄ 5％"},
        {1252, "caf\xE9 \x80 \x9C", "café € œ"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {936, "\xD6\xD0\xCE\xC4", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        host::Utf8FromAnsi converter(c.codePage);
        std::string utf8;
        EXPECT_TRUE(converter.AppendFromTables(c.text, strlen(c.text), &utf8));
        EXPECT_EQ(c.utf8, utf8);
    }
}
