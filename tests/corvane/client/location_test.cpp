// servicesGetTamby and servicesGetPivraComponentsDir through Corvane.dll, against
// registry keys and a profile file written into the test prefix.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/client/location.h"
#include "tests/support/client.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

namespace {

using support::kComponentsKey;
using support::kTambyKey;

// Put into result buffers before a call, so that a buffer left alone can be told from one set to
// an empty string.
const char kUntouched[] = "untouched";

// One version subkey; a null value is not written.
struct Version {
    const char* name;
    const char* path;
    const char* program;
};

// The profile lies in the Windows directory, outside the scratch folder, so SetUp and TearDown
// delete it separately.
std::string ProfileFile()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\Pivra.ini";
}

// The registry keys and the profile file outlive a test, so both are cleared before and after each
// one. A run that was cut short therefore cannot influence the next.
class CorvaneClientLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support::UnregisterClients());
        DeleteFileA(ProfileFile().c_str());
        // Two client folders, each with a program file, and a folder where a
        // program file is expected.
        root = support::ScratchDir("location");
        first = root + "\\first";
        second = root + "\\second";
        for (const std::string& dir : {first, second}) {
            ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
            // The tests only locate this file and do not start it, so two bytes are enough.
            ASSERT_TRUE(support::WriteBytes(dir + "\\client.exe", "MZ"));
        }
        // A directory named like a program exists on disk but must not count as a program file.
        ASSERT_TRUE(CreateDirectoryA((first + "\\folder.exe").c_str(), nullptr));
    }

    void TearDown() override
    {
        support::UnregisterClients();
        DeleteFileA(ProfileFile().c_str());
        support::RemoveTree(root);
    }

    // The parent key is made even for an empty list. That gives a present key without subkeys,
    // which is not the same case as a missing key: only the missing key lets the profile be
    // searched.
    void Register(const std::vector<Version>& versions)
    {
        ASSERT_TRUE(support::CreateRegistryKey(HKEY_LOCAL_MACHINE, kTambyKey));
        for (const Version& v : versions) {
            std::string key = std::string(kTambyKey) + "\\" + v.name;
            ASSERT_TRUE(support::CreateRegistryKey(HKEY_LOCAL_MACHINE, key));
            // A null leaves the value out altogether, which differs from writing an empty one.
            if (v.path) {
                ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, key, "Path", v.path));
            }
            if (v.program) {
                ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, key, "Name", v.program));
            }
        }
    }

    // The subkey names in the order the registry enumerates them.
    static std::vector<std::string> Enumerated()
    {
        std::vector<std::string> names;
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTambyKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        char name[256];
        DWORD size = sizeof name;
        // RegEnumKeyExA replaces size with the length of the name, without its terminator, so it
        // is reset before each call. After "4.5" it would be 3, too small even for "4.6" with its
        // terminator, and the list would end early.
        for (DWORD i = 0; RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, size = sizeof name)
            names.push_back(name);
        RegCloseKey(key);
        return names;
    }

    void WriteProfile(const std::string& entry)
    {
        // The file is replaced as a whole, so it holds just this one entry. An empty entry still
        // writes the line "Tamby=".
        ASSERT_TRUE(support::WriteBytes(ProfileFile(), "[Pivra Applications]\r\nTamby=" + entry + "\r\n"));
    }

    std::string root, first, second;
};

}  // namespace

// The highest version number wins, whatever the enumeration order. A version without Name does not
// replace an earlier result, but its number still counts: after "05.0" without Name, 4.6 is too
// low and nothing is found. Equal numbers show the rounding: 4.5 is exact in 32 bits, so "4.50" is
// not greater, while 4.6 is kept as about 4.5999999, so "4.60" is greater and taken.
TEST_F(CorvaneClientLocation, VersionSearch)
{
    std::string a = first, b = second;
    std::string twoBackslashes = first + "\\\\";
    // 3 + 245 bytes of directory and 11 for "\client.exe" make 259, which with the terminator just
    // fills MAX_PATH. One more byte no longer fits.
    std::string longDir = "C:\\" + std::string(245, 'x');  // joined: 259 bytes
    std::string tooLongDir = longDir + "x";
    // The result is compared even when 0 is expected: a path that was joined but names no program
    // file stays in the buffer, while a search that found no path leaves it empty.
    struct Case {
        const char* name;
        std::vector<Version> versions;
        std::vector<std::string> order;  // enumeration order the case relies on
        int expected;
        std::string result;
    } cases[] = {
        {"4.5 then 4.6", {{"4.5", a.c_str(), "client.exe"}, {"4.6", b.c_str(), "client.exe"}},
         {"4.5", "4.6"}, 1, b + "\\client.exe"},
        {"4.6 then 4.5", {{"04.6", b.c_str(), "client.exe"}, {"4.5", a.c_str(), "client.exe"}},
         {"04.6", "4.5"}, 1, b + "\\client.exe"},
        {"4.6 then 5.0 without Name", {{"4.6", a.c_str(), "client.exe"}, {"5.0", b.c_str(), nullptr}},
         {"4.6", "5.0"}, 1, a + "\\client.exe"},
        {"5.0 without Name then 4.6", {{"05.0", b.c_str(), nullptr}, {"4.6", a.c_str(), "client.exe"}},
         {"05.0", "4.6"}, 0, ""},
        {"Default is never taken", {{"Default", a.c_str(), "client.exe"}}, {"Default"}, 0, ""},
        {"equal number exact in 32 bits not taken again",
         {{"4.5", a.c_str(), "client.exe"}, {"4.50", b.c_str(), "client.exe"}}, {"4.5", "4.50"}, 1,
         a + "\\client.exe"},
        {"equal number rounded down in 32 bits taken again",
         {{"4.6", a.c_str(), "client.exe"}, {"4.60", b.c_str(), "client.exe"}}, {"4.6", "4.60"}, 1,
         b + "\\client.exe"},
        {"two trailing backslashes", {{"9.0", twoBackslashes.c_str(), "client.exe"}}, {"9.0"}, 1,
         a + "\\client.exe"},
        {"subkey without Path", {{"9.0", nullptr, "client.exe"}}, {"9.0"}, 0, ""},
        {"no subkeys", {}, {}, 0, ""},
        {"names a directory", {{"9.0", a.c_str(), "folder.exe"}}, {"9.0"}, 0, a + "\\folder.exe"},
        {"names nothing", {{"9.0", a.c_str(), "missing.exe"}}, {"9.0"}, 0, a + "\\missing.exe"},
        {"joined path of 259 bytes", {{"9.0", longDir.c_str(), "client.exe"}}, {"9.0"}, 0,
         longDir + "\\client.exe"},
        {"joined path of 260 bytes refused", {{"9.0", tooLongDir.c_str(), "client.exe"}}, {"9.0"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(support::UnregisterClients());
        Register(c.versions);
        // A case such as "04.6" before "4.5" proves its point only in that order, so a registry
        // that lists the names differently stops the test instead of letting it pass for the wrong
        // reason.
        ASSERT_EQ(c.order, Enumerated());
        // A profile entry that would succeed: with the key present it is never read.
        WriteProfile(second + "\\client.exe");

        char result[MAX_PATH];
        lstrcpyA(result, kUntouched);
        // The profile search is allowed here on purpose, so the key alone must keep it from being
        // used.
        EXPECT_EQ(c.expected, servicesGetTamby(result, 1));
        EXPECT_EQ(c.result, result);
    }
}

TEST_F(CorvaneClientLocation, ProgramPathAtDriveRoot)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    // The drive root already ends in a backslash, and the joined path must have exactly one.
    std::string drive = std::string(windows, 3);  // "C:\"
    std::string program = "tamby-location-test.exe";
    ASSERT_TRUE(support::WriteBytes(drive + program, "MZ"));
    Register({{"9.0", drive.c_str(), program.c_str()}});
    char result[MAX_PATH] = "";
    EXPECT_EQ(1, servicesGetTamby(result, 1));
    EXPECT_EQ(drive + program, result);
    // TearDown removes only the scratch folder, so the test deletes this file itself.
    DeleteFileA((drive + program).c_str());
}

// Register is not called, so the key is missing and the third field of the answer depends on the
// profile alone. Arguments are dropped: an entry ending in "client.exe /x -y" gives the path up to
// "client.exe". A directory answers 0 but leaves its path in the buffer.
TEST_F(CorvaneClientLocation, ProfileSearchWhenTheKeyIsMissing)
{
    std::string program = first + "\\client.exe";
    struct Case {
        const char* name;
        bool profile;       // false: no profile file
        std::string entry;
        int searchProfile;
        int expected;
        std::string result;
    } cases[] = {
        {"not allowed", true, program, 0, 0, ""},
        {"plain entry", true, program, 1, 1, program},
        {"entry with arguments", true, program + " /x -y", 1, 1, program},
        {"entry naming a directory", true, first + "\\folder.exe /x", 1, 0, first + "\\folder.exe"},
        {"empty entry", true, "", 1, 0, ""},
        {"no profile file", false, "", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the file from the round before would still be there in the "no profile
        // file" case.
        DeleteFileA(ProfileFile().c_str());
        if (c.profile)
            WriteProfile(c.entry);
        char result[MAX_PATH];
        lstrcpyA(result, kUntouched);
        EXPECT_EQ(c.expected, servicesGetTamby(result, c.searchProfile));
        EXPECT_EQ(c.result, result);
    }
}

TEST_F(CorvaneClientLocation, NullResultBuffer)
{
    // The registration is a valid one, so the null buffer is the only reason for the answer 0.
    Register({{"9.0", first.c_str(), "client.exe"}});
    EXPECT_EQ(0, servicesGetTamby(nullptr, 1));
}

// One value is enough for the answer 1, and a buffer is written only when its own value is
// present. At most two trailing backslashes go: "C:\Pivra" followed by three keeps one, and
// "D:\Net" followed by two keeps none.
TEST_F(CorvaneClientLocation, ComponentsDirectories)
{
    struct Case {
        const char* name;
        bool key;
        const char* localPath;    // null: value not written
        const char* networkPath;
        int expected;
        const char* local;
        const char* network;
    } cases[] = {
        {"no key", false, nullptr, nullptr, 0, kUntouched, kUntouched},
        {"key without values", true, nullptr, nullptr, 0, kUntouched, kUntouched},
        {"only NetworkPath", true, nullptr, "\\\\server\\share\\", 1, kUntouched, "\\\\server\\share"},
        {"only LocalPath", true, "C:\\Pivra\\", nullptr, 1, "C:\\Pivra", kUntouched},
        {"both, two backslashes trimmed", true, "C:\\Pivra\\\\\\", "D:\\Net\\\\", 1, "C:\\Pivra\\", "D:\\Net"},
        {"empty values are present", true, "", "", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This must also succeed when the key does not exist, as in the round after "no key".
        ASSERT_TRUE(support::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kComponentsKey));
        if (c.key) {
            ASSERT_TRUE(support::CreateRegistryKey(HKEY_LOCAL_MACHINE, kComponentsKey));
        }
        if (c.localPath) {
            ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, kComponentsKey, "LocalPath", c.localPath));
        }
        if (c.networkPath) {
            ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, kComponentsKey, "NetworkPath", c.networkPath));
        }
        char local[MAX_PATH], network[MAX_PATH];
        lstrcpyA(local, kUntouched);
        lstrcpyA(network, kUntouched);
        EXPECT_EQ(c.expected, servicesGetPivraComponentsDir(local, network));
        EXPECT_STREQ(c.local, local);
        EXPECT_STREQ(c.network, network);
    }
    char buffer[MAX_PATH];
    // Both buffers are required; a null in either place answers 0.
    EXPECT_EQ(0, servicesGetPivraComponentsDir(nullptr, buffer));
    EXPECT_EQ(0, servicesGetPivraComponentsDir(buffer, nullptr));
}

TEST_F(CorvaneClientLocation, RegistryValuesThatDoNotFitAreAbsent)
{
    std::string key = std::string(kTambyKey) + "\\9.0";
    Register({{"9.0", first.c_str(), "client.exe"}});
    // 260 bytes with the terminator do not fit the 260-byte read buffer's text.
    ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, key, "Name", std::string(260, 'n')));
    char result[MAX_PATH];
    lstrcpyA(result, kUntouched);
    // A value that is too long is not cut short. It counts as missing, so the only version has no
    // Name and the buffer is emptied.
    EXPECT_EQ(0, servicesGetTamby(result, 1));
    EXPECT_STREQ("", result);

    // A value stored without its terminator is still read as text.
    HKEY handle;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle));
    // Listed as single characters because a string literal would add the terminator this case must
    // leave out.
    const char bare[] = {'c', 'l', 'i', 'e', 'n', 't', '.', 'e', 'x', 'e'};
    // The binary type stores these ten bytes as they are, whereas the ANSI call converts text
    // types. It also replaces the oversized Name, so the search can succeed again.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(handle, "Name", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bare), sizeof bare));
    RegCloseKey(handle);
    EXPECT_EQ(1, servicesGetTamby(result, 1));
    EXPECT_EQ(first + "\\client.exe", result);
}
