// Hostile settings: registry values of the client's location longer than their
// buffers or of other types, profile entries of 259 bytes and more, and a log
// directory for long cells that is too long, of another type, or cannot be written.
// Each ends with a documented result, buffers written within their sizes, nothing held.
#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include "corvane/client/location.h"
#include "fixtures.h"
#include "importcheck.h"
#include "suite.h"
#include "tessik/tessik_limits.h"
#include "tests/support/client.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

namespace {

// SetValue creates the key when it is gone, so a case may delete everything below it and write
// only its own values.
const char kVersionKey[] = "Software\\Pivra\\Tamby\\9.0";
const char kWorkKey[] = TESSIK_WORK_DIR_KEY;
// None of the texts used here contains this byte, so any other byte found in a guarded area was
// written by the call under test.
const char kGuard = '#';
const size_t kResultSize = 260;

// Stores the bytes exactly as given, under whatever type is named: no terminator is added and the
// size need not suit the type. That is how the cases get unterminated strings and numbers read as
// text. False when the key cannot be opened or the value not set.
bool SetValue(HKEY root, const std::string& key, const char* name, DWORD type, const std::string& bytes)
{
    HKEY handle;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// std::string::size() leaves out the terminator, so it is added as a byte of its own:
// Text("tamby.exe") is 10 bytes long. Cases about a missing terminator pass the plain string.
std::string Text(const std::string& text) { return text + std::string(1, '\0'); }

// A result buffer of 260 bytes inside a larger block: false when anything past the 260
// bytes changed, or the 260 bytes hold no terminator.
struct GuardedBuffer {
    // 516 guard bytes and no NUL among them, so an untouched buffer is not Sound: the terminator
    // has to come from the call.
    std::string room = std::string(kResultSize + 256, kGuard);
    char* Get() { return &room[0]; }
    bool Sound() const
    {
        // The first test starts at byte 260, the first one past the buffer. In the second, find
        // gives npos when there is no NUL at all, which is not below 260 either.
        return room.find_first_not_of(kGuard, kResultSize) == std::string::npos &&
               room.find('\0') < kResultSize;
    }
};

class RobustSettings : public ::testing::Test {
protected:
    // Registry and profile are emptied of earlier settings first, since each test counts on the
    // sources it does not write being absent.
    void SetUp() override
    {
        support::UnregisterClients();
        ASSERT_TRUE(support::CreateClient(&client, "robust-settings"));
        support::UseClientSettings(client);
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, sizeof windows);
        // The profile lies in the Windows directory, where the profile functions look for a file
        // named without a path.
        profile = std::string(windows) + "\\Pivra.ini";
        DeleteFileA(profile.c_str());
        support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey);
    }

    // Runs after a failed ASSERT too, so the machine-wide values and the profile do not reach the
    // next test.
    void TearDown() override
    {
        support::UnregisterClients();
        DeleteFileA(profile.c_str());
        support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey);
    }

    support::TestClient client;
    std::string profile;
    robust::Report report;
};

}  // namespace

TEST_F(RobustSettings, RegistryValuesOfTheClientLocation)
{
    // The padded cases count from this length, which must not exceed 250, or the unsigned
    // subtraction wraps. The joined case has 251 bytes of folder, then a backslash and the 9 of
    // tamby.exe: 261, over the 259 that fit with a terminator.
    const std::string dir = client.dir;
    struct Case {
        const char* name;
        DWORD pathType;
        std::string path;
        DWORD nameType;
        std::string program;
        // 1 when the program is found, 0 when the values are refused. 259 bytes of path fit by
        // themselves but leave no room for the name, hence 0.
        int result;
    } cases[] = {
        {"as installed", REG_SZ, Text(dir), REG_SZ, Text("tamby.exe"), 1},
        {"path of 300 bytes", REG_SZ, Text(std::string(300, 'p')), REG_SZ, Text("tamby.exe"), 0},
        {"path of 5000 bytes", REG_SZ, Text(std::string(5000, 'p')), REG_SZ, Text("tamby.exe"), 0},
        {"path with two trailing backslashes", REG_SZ, Text(dir + "\\\\"), REG_SZ, Text("tamby.exe"), 1},
        {"path of 259 bytes", REG_SZ, Text(dir + std::string(259 - dir.size(), '\\')), REG_SZ, Text("tamby.exe"), 0},
        {"path of 260 bytes without terminator", REG_BINARY, std::string(260, 'p'), REG_SZ, Text("tamby.exe"), 0},
        {"joined path over 259 bytes", REG_SZ, Text(dir + "\\" + std::string(250 - dir.size(), 'd')), REG_SZ,
         Text("tamby.exe"), 0},
        {"path without terminator", REG_BINARY, dir, REG_SZ, Text("tamby.exe"), 1},
        {"path as a number", REG_DWORD, std::string("\x43\x3a\x5c\x00", 4), REG_SZ, Text("tamby.exe"), 0},
        {"path as a list", REG_MULTI_SZ, Text(dir) + Text("C:\\other"), REG_SZ, Text("tamby.exe"), 1},
        {"empty path", REG_SZ, "", REG_SZ, Text("tamby.exe"), 0},
        {"name of 300 bytes", REG_SZ, Text(dir), REG_SZ, Text(std::string(300, 'n')), 0},
        {"name ending in a lone lead byte", REG_SZ, Text(dir), REG_SZ, Text("tamby\x83"), 0},
        {"name as a number", REG_SZ, Text(dir), REG_DWORD, std::string("\x01\x02\x03\x04", 4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.Case(std::string("client location: ") + c.name);
        support::UnregisterClients();
        ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, kVersionKey, "Path", c.pathType, c.path));
        ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, kVersionKey, "Name", c.nameType, c.program));
        // New for each case, so that a terminator left by the case before cannot pass for this
        // one's.
        GuardedBuffer result;
        EXPECT_EQ(c.result, servicesGetTamby(result.Get(), 1));
        // Checked for refused values as well: a failing call must still leave a terminated text.
        EXPECT_TRUE(result.Sound()) << "the result buffer was written past 260 bytes or not terminated";
        // Every accepted spelling must give the same path, so the two trailing backslashes may not
        // show in the result.
        if (c.result == 1) {
            EXPECT_STREQ(client.program.c_str(), result.Get());
        }
    }
    // The shared components directories, from values of every kind.
    const char* components = support::kComponentsKey;
    struct Directories {
        const char* name;
        DWORD type;
        std::string local;
        // 259 bytes and a terminator just fill the buffer; 260 without one leave no room to add
        // it. The four bytes of the number are taken as text.
        int result;
    } directories[] = {
        {"local of 300 bytes", REG_SZ, Text(std::string(300, 'l')), 0},
        {"local without terminator", REG_BINARY, std::string(260, 'l'), 0},
        {"local as a number", REG_DWORD, std::string("\x41\x42\x43\x44", 4), 1},
        {"local of 259 bytes", REG_SZ, Text(std::string(259, 'l')), 1},
    };
    for (const Directories& d : directories) {
        SCOPED_TRACE(d.name);
        report.Case(std::string("components: ") + d.name);
        // Removes the whole key, so that LocalPath is its only value and the network directory is
        // missing in every case.
        support::DeleteRegistryTree(HKEY_LOCAL_MACHINE, components);
        ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, components, "LocalPath", d.type, d.local));
        GuardedBuffer local, network;
        EXPECT_EQ(d.result, servicesGetPivraComponentsDir(local.Get(), network.Get()));
        // A refused value leaves only guard bytes, which Sound rejects for want of a terminator;
        // those cases get the stricter comparison below.
        EXPECT_TRUE(local.Sound() || d.result == 0) << "the local buffer was written past 260 bytes";
        EXPECT_EQ(std::string(kResultSize + 256, kGuard), network.room) << "the missing network value wrote its buffer";
        if (d.result == 0) {
            EXPECT_EQ(std::string(kResultSize + 256, kGuard), local.room) << "a refused value wrote its buffer";
        }
    }
    EXPECT_TRUE(robust::Clean(report));
}

// Without the client's registry key the program comes from Pivra.ini: entries of 259
// bytes and more are read into the 260 bytes and no further.
TEST_F(RobustSettings, ProfileEntriesOf259BytesAndMore)
{
    // The 259-byte entry is filled up from this length: program, one blank and 258 - size letters.
    // It is accepted because the program stands first and the rest counts as arguments.
    const std::string program = client.program;
    struct Case {
        const char* name;
        std::string entry;
        int result;
    } cases[] = {
        {"the program", program, 1},
        {"the program and arguments", program + " /x /y", 1},
        {"259 bytes", program + " " + std::string(258 - program.size(), 'a'), 1},
        {"259 bytes ending in a lone lead byte", std::string(258, 'a') + "\x83", 0},
        {"260 bytes", std::string(260, 'a'), 0},
        {"300 bytes of double-byte characters", std::string(150 * 2, '\x83'), 0},
        {"1000 bytes", std::string(1000, 'a'), 0},
        {"the program after 300 blanks, which the profile functions drop", std::string(300, ' ') + program, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.Case(std::string("profile entry: ") + c.name);
        // The file is written anew with this one entry, so nothing of the previous case can be
        // read.
        ASSERT_TRUE(support::WriteBytes(profile, "[Pivra Applications]\r\nTamby=" + c.entry + "\r\n"));
        GuardedBuffer result;
        EXPECT_EQ(c.result, servicesGetTamby(result.Get(), 1));
        EXPECT_TRUE(result.Sound()) << "the result buffer was written past 260 bytes or not terminated";
    }
    EXPECT_TRUE(robust::Clean(report));
}

// An import with a cell of 600 bytes: the cell is cut whatever becomes of its log, and
// the warning names the log file whenever a log directory was found.
TEST_F(RobustSettings, LogDirectoryForLongCells)
{
    tambywriter::Database database;
    tambywriter::View view;
    view.name = "Long";
    view.columns.resize(1);
    tambywriter::Entry entry;
    entry.values = {tambywriter::Value::Text(std::string(600, 'x'))};
    view.entries = {entry};
    database.views = {view};
    tambywriter::Error error;
    ASSERT_TRUE(tambywriter::WriteDatabase(client.dataDir + "\\long.tdb", database, &error)) << error.message;
    robust::ImportChecker checker;
    ASSERT_TRUE(checker.Start());

    // Two folders, so that the place of the log tells whether the registry value was used or the
    // current directory took its place.
    const std::string work = support::ScratchDir("robust-work");
    const std::string current = support::ScratchDir("robust-current");
    // A plain file: a path below it can never be a folder.
    const std::string aFile = work + "\\a-file";
    ASSERT_TRUE(support::WriteBytes(aFile, "not a folder"));
    // The current directory belongs to the whole process, so it is put back after the loop.
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
    // Set by the case that locks the log and closed by the loop once the import is over.
    HANDLE held = INVALID_HANDLE_VALUE;
    struct Case {
        const char* name;
        // Called inside the loop, after the old value and logs are deleted; building the table
        // changes nothing.
        std::function<bool()> set;
        std::string log;  // where the log is written; "" for nowhere
        // Values too long to use fall back to the current directory. Those that fit but name no
        // usable folder leave no log, yet the warning is still expected once.
        size_t boxes;
    } cases[] = {
        {"work directory", [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_SZ, Text(work)); },
         work + "\\Corvane.txt", 1},
        {"inside a file", [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_SZ, Text(aFile + "\\sub")); }, "", 1},
        {"log file held open", [&] {
             // Share mode 0 keeps everyone else from opening the file while the handle lives.
             // OPEN_ALWAYS creates it, since the loop has just deleted it.
             held = CreateFileA((work + "\\Corvane.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
             return held != INVALID_HANDLE_VALUE &&
                    SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_SZ, Text(work));
         }, "", 1},
        {"value of 600 bytes", [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_SZ, Text(std::string(600, 'w'))); },
         current + "\\Corvane.txt", 1},
        {"value of 513 bytes without terminator",
         [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_BINARY, std::string(513, 'w')); },
         current + "\\Corvane.txt", 1},
        // The value's type is not looked at: its bytes up to the first NUL are the folder.
        {"folder in a binary value", [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_BINARY, Text(work)); },
         work + "\\Corvane.txt", 1},
        {"value as a number, naming no folder",
         [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_DWORD, std::string(4, '\x01')); }, "", 1},
        {"no room for the file name",
         [&] { return SetValue(HKEY_CURRENT_USER, kWorkKey, "JA", REG_SZ, Text("C:\\" + std::string(505, 'w'))); },
         current + "\\Corvane.txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.Case(std::string("log directory: ") + c.name);
        support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey);
        // Both possible logs go, so a text found later was written by this import.
        DeleteFileA((work + "\\Corvane.txt").c_str());
        DeleteFileA((current + "\\Corvane.txt").c_str());
        ASSERT_TRUE(c.set());
        robust::ImportArguments arguments;
        arguments.file = "long.tdb";
        arguments.view = "Long";
        robust::ImportOutcome outcome = checker.Run(arguments, report, 0, true);
        // Closed before the next case, whose DeleteFileA would fail on a file held without
        // sharing.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        EXPECT_EQ(TESSIK_OK, outcome.get);
        EXPECT_EQ(512u, outcome.firstCell.size()) << "the long cell is cut to 512 bytes";
        EXPECT_EQ(c.boxes, outcome.boxes);
        if (!c.log.empty()) {
            // A run of 599 cannot come from the cell as cut to 512 bytes, so the log must hold the
            // text from before the cut.
            EXPECT_NE(std::string::npos, support::ReadBytes(c.log).find(std::string(599, 'x'))) << c.log;
        }
    }
    SetCurrentDirectoryA(saved);
    EXPECT_TRUE(robust::Clean(report));
}
