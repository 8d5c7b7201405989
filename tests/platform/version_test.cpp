// Every shipped file carries the project's version resource, read back as Windows'
// file properties read it, and the two tools print the same version.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamby_version.h"
#include "tests/support/process.h"

namespace {

// Reads the version resource of each file in kShipped and compares its numbers and texts with the
// project's macros, then runs the listed programs with --version and compares what they print.
// Both tests walk the same table, where a null tool marks a library: it changes the file type
// expected and leaves the file out of the second test. VersionText works on the block that the
// first test loaded, and the pointers VerQueryValueA gives point into that block, so the vector
// has to outlive them.
struct ShippedFile {
    const char* file;
    const char* describedAs;  // a part of its description that tells what it is
    const char* tool;         // the program's name in its --version line, or null
};

const ShippedFile kShipped[] = {
    {"Corvane.dll", "Corvane: the database browser", nullptr},
    {"Tessik.dll", "Tessik: imports a view", nullptr},
    {"TAMBYLIB.dll", "Stand-in Tamby client library of the Corvane and Tessik project", nullptr},
    {"sheethost.exe", "sample spreadsheet host", "sheethost"},
    {"tambymkdb.exe", "files of the stand-in Tamby client", "tambymkdb"},
};

// The resource's texts are looked up through its first translation, as a reader does.
std::string VersionText(const std::vector<char>& block, const char* name)
{
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT size = 0;
    // A failed lookup comes back as a text in parentheses, so the comparison in the test fails and
    // prints the reason.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof(Translation))
        return "(no translation)";
    char path[128];
    // Four hex digits each, leading zeros kept: language 0x0409 and code page 0x04B0 look up
    // \StringFileInfo\040904b0\FileVersion. The fixed part takes 25 characters, which leaves 102
    // for the name.
    wsprintfA(path, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, name);
    char* text = nullptr;
    if (!VerQueryValueA(block.data(), path, reinterpret_cast<void**>(&text), &size) || !text)
        return "(no " + std::string(name) + ")";
    return std::string(text);
}

std::string WithoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST(PlatformVersion, EveryShippedFileCarriesTheProjectVersion)
{
    // MAKELONG takes the low word first: a version 2.5.3 would give 0x00020005 here and 0x00030000
    // below.
    const DWORD versionMS = MAKELONG(TAMBY_VERSION_MINOR, TAMBY_VERSION_MAJOR);
    const DWORD versionLS = MAKELONG(0, TAMBY_VERSION_PATCH);
    for (const ShippedFile& shipped : kShipped) {
        SCOPED_TRACE(shipped.file);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(shipped.file, &ignored);
        // An assertion ends the test at this file, since the reads below need the block; the
        // expectations further down let the loop go on.
        ASSERT_NE(0u, size) << "no version resource, error " << GetLastError();
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoA(shipped.file, 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedSize = 0;
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
        ASSERT_GE(fixedSize, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
        EXPECT_EQ(versionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(versionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(versionMS, fixed->dwProductVersionMS);
        EXPECT_EQ(versionLS, fixed->dwProductVersionLS);
        EXPECT_EQ(shipped.tool ? DWORD(VFT_APP) : DWORD(VFT_DLL), fixed->dwFileType);

        EXPECT_EQ(TAMBY_VERSION_TEXT, VersionText(block, "FileVersion"));
        EXPECT_EQ(TAMBY_VERSION_TEXT, VersionText(block, "ProductVersion"));
        EXPECT_EQ(TAMBY_PRODUCT_NAME, VersionText(block, "ProductName"));
        EXPECT_EQ(shipped.file, VersionText(block, "OriginalFilename"));
        EXPECT_NE(std::string::npos, VersionText(block, "FileDescription").find(shipped.describedAs))
            << VersionText(block, "FileDescription");
    }
}

TEST(PlatformVersion, ToolsPrintTheirVersion)
{
    for (const ShippedFile& shipped : kShipped) {
        if (!shipped.tool)
            continue;
        SCOPED_TRACE(shipped.file);
        support::ProgramResult result = support::RunProgram(std::string(shipped.file) + " --version");
        ASSERT_TRUE(result.started);
        EXPECT_EQ(0u, result.exitCode);
        // The blank literal joins with the macro's text at compile time, so the macro has to be a
        // string literal.
        EXPECT_EQ(std::string(shipped.tool) + " " TAMBY_VERSION_TEXT, WithoutLineEnd(result.out));
        EXPECT_EQ("", result.err);
    }
}

}  // namespace
