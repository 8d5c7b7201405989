// Path and lead-byte functions on CP932 text: double-byte characters whose second
// byte is 0x5C, half-width katakana, and paths at the work buffer's size.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/foundation/limits.h"
#include "corvane/foundation/services.h"
#include "tests/support/scratch.h"

namespace {

// "表" is 95 5C: its second byte is the backslash's value.
const std::string kHyo = "\x95\x5C";
// "ﾃﾞｰﾀ", half-width katakana, one byte each.
const std::string kData = "\xC3\xDE\xB0\xC0";

std::string Trimmed(void (*trim)(char*), const std::string& text)
{
    std::string buffer = text;
    buffer.push_back('\0');
    trim(&buffer[0]);
    return std::string(buffer.c_str());
}

}  // namespace

TEST(CorvaneFoundationPaths, TrimToPath)
{
    const std::string deep = "C:\\" + std::string(253, 'd') + kHyo + "\\";  // 259 bytes
    struct Case { const char* what; std::string before; std::string after; } cases[] = {
        {"drive, directory, file", "C:\\dir\\file.ext", "C:\\dir\\"},
        {"file only", "file.ext", ""},
        {"drive and file", "C:file.ext", "C:"},
        {"directory only", "C:\\dir\\", "C:\\dir\\"},
        {"network path", "\\\\server\\share\\file.tdb", "\\\\server\\share\\"},
        {"forward slashes", "C:/dir/sub/file", "C:/dir/sub/"},
        {"empty", "", ""},
        {"trail byte 0x5C inside", "C:\\" + kHyo + "\\file", "C:\\" + kHyo + "\\"},
        {"trail byte 0x5C at the end", "C:\\dir\\" + kHyo, "C:\\dir\\"},
        {"trail byte 0x5C only", kHyo + "x", ""},
        {"half-width katakana", "C:\\" + kData + "\\" + kData + ".txt", "C:\\" + kData + "\\"},
        {"259 bytes", "C:\\" + std::string(250, 'p') + "\\file", "C:\\" + std::string(250, 'p') + "\\"},
        // A directory beyond 255 bytes is cut to whole characters.
        {"directory over 255 bytes", deep, "C:\\" + std::string(253, 'd')},
        {"260 bytes, refused", "C:\\" + std::string(252, 'p') + "\\file", "C:\\" + std::string(252, 'p') + "\\file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.after, Trimmed(servicesTrimToPath, c.before));
    }
    ASSERT_EQ(259u, deep.size());
    servicesTrimToPath(nullptr);
}

TEST(CorvaneFoundationPaths, TrimToPathReadsNoFurtherThanItsBuffer)
{
    // No terminator within 260 bytes, and none after them: nothing may be read or written.
    char* page = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, page);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(page + 4096, 4096, PAGE_NOACCESS, &old));
    char* text = page + 4096 - PATH_BUFFER_SIZE;
    memset(text, 'x', PATH_BUFFER_SIZE);
    text[0] = 'C';
    text[1] = ':';
    text[2] = '\\';
    servicesTrimToPath(text);
    EXPECT_EQ('x', text[PATH_BUFFER_SIZE - 1]);
    VirtualFree(page, 0, MEM_RELEASE);
}

TEST(CorvaneFoundationPaths, TrimBackslash)
{
    struct Case { const char* what; std::string before; std::string after; } cases[] = {
        {"one", "C:\\dir\\", "C:\\dir"},
        {"two leave one", "C:\\dir\\\\", "C:\\dir\\"},
        {"only a backslash", "\\", ""},
        {"none", "C:\\dir", "C:\\dir"},
        {"empty", "", ""},
        {"trail byte 0x5C", "C:\\" + kHyo, "C:\\" + kHyo},
        {"after a double-byte character", kHyo + "\\", kHyo},
        {"half-width katakana", kData + "\\", kData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.after, Trimmed(servicesTrimBackslash, c.before));
    }
    servicesTrimBackslash(nullptr);
}

TEST(CorvaneFoundationPaths, IsDBCSLeadByte)
{
    // a 表 ｱ 亜-like pair whose trail byte is itself a lead-byte value, then a lone lead.
    char text[] = "a\x95\x5C\xB1\x88\x88\x95";
    struct Case { int at; int result; } cases[] = {
        {0, 0},  // single byte
        {1, 1},  // lead byte of 表
        {2, 0},  // its 0x5C trail byte
        {3, 0},  // half-width katakana
        {4, 1},  // lead byte
        {5, 0},  // trail byte with a lead-byte value
        {6, 1},  // lead byte right before the terminator (a cut text's last byte)
        {7, 0},  // the terminator
        {8, 0},  // beyond it
    };
    ASSERT_TRUE(IsDBCSLeadByte(0x88));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(c.result, servicesIsDBCSLeadByte(text, text + c.at));
    }
    EXPECT_EQ(0, servicesIsDBCSLeadByte(nullptr, text));
    EXPECT_EQ(0, servicesIsDBCSLeadByte(text, nullptr));
    EXPECT_EQ(0, servicesIsDBCSLeadByte(text + 2, text));
}

TEST(CorvaneFoundationPaths, DoesFileExist)
{
    const std::string dir = support::ScratchDir("exists");
    const std::string file = dir + "\\" + kData + ".txt";
    ASSERT_TRUE(support::WriteBytes(file, "x"));
    struct Case { const char* what; std::string name; int files; int directories; } cases[] = {
        {"file", file, 1, 1},
        {"directory", dir, 0, 1},
        {"missing", dir + "\\missing.txt", 0, 0},
        {"wildcard", dir + "\\*.txt", 1, 1},
        {"wildcard without match", dir + "\\*.dsk", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.directories, servicesDoesFileExist(c.name.c_str(), 0));
        EXPECT_EQ(c.files, servicesDoesFileExist(c.name.c_str(), 1));
    }
    EXPECT_EQ(0, servicesDoesFileExist(nullptr, 0));
    support::RemoveTree(dir);
}
