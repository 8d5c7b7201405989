// sheethost.exe end to end under Wine: installing the client, importing sample views
// byte for byte, every result code's message and exit code, unattended browsing, and
// command lines that are too long or incomplete.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "include/corvane_tessik.h"
#include "tests/support/client.h"
#include "tests/support/fixture.h"
#include "tests/support/process.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

using support::ProgramResult;
using support::Quote;

namespace {

// Lies below kPloxaKey, so deleting the tree at kPloxaKey takes this key with it. TearDown relies
// on that when it picks which of the two to remove.
const char kWorkDirKey[] = "SOFTWARE\\Pivra\\Ploxa\\97.0\\Paths\\Work";
const char kPloxaKey[] = "SOFTWARE\\Pivra\\Ploxa";

// Exit codes of sheethost (see sheethost help): its own, and one for each import result.
enum { kOk = 0, kCancelled = 1, kUsage = 2, kSetup = 3, kOutput = 4, kBadResult = 15 };
// One row per import result: the library's code, the exit code sheethost gives for it, and the
// wording that sheethost help prints beside that exit code.
struct ResultExit {
    int result;
    unsigned exitCode;
    const char* words;
};
// Keeps three of the six columns of a TESSIK_RESULTS row and puts the exit code ahead of the
// words, to match the field order of ResultExit. The comma at the end lets the expanded rows stand
// side by side in the initializer.
#define RESULT_EXIT(name, code, meaning, fromGet, exitCode, words) {name, exitCode, words},
const ResultExit kResultExits[] = {TESSIK_RESULTS(RESULT_EXIT)};
#undef RESULT_EXIT
// Uses the result code as an index, not as a key to search for. This holds only while
// TESSIK_RESULTS lists its results in ascending order from 0 without gaps; a row out of place
// would give another result's exit code.
unsigned ExitOf(int result) { return kResultExits[result].exitCode; }
// Read from the table during static initialization, so they have to stay below kResultExits and
// ExitOf. The expected codes thus follow the header instead of repeating its numbers.
const unsigned kTooLarge = ExitOf(TESSIK_RANGE_TOO_LARGE), kCannotOpen = ExitOf(TESSIK_CANNOT_OPEN),
               kNoView = ExitOf(TESSIK_NO_VIEW), kNoEntries = ExitOf(TESSIK_NO_ENTRIES), kFailed = ExitOf(TESSIK_FAILED);

// For text that goes to the Windows side in the ANSI code page: command lines, paths and window
// captions. Output that sheethost writes to a pipe is UTF-8 and is compared with plain literals
// instead.
std::string U(const char* utf8) { return support::Utf8ToAnsi(utf8); }

// Appends the arguments to the command line as they are, so a caller must Quote each one that
// holds spaces itself. The run is limited to 60000 ms, and callers see an overrun as timedOut.
ProgramResult RunHost(const std::string& arguments)
{
    return support::RunProgram(Quote(support::ExeDir() + "\\sheethost.exe") + " " + arguments, 60000);
}

// A Unix path of the source tree as the Windows side sees it (drive Z: is the root).
std::string FromUnix(const std::string& path)
{
    // For example, /src/tests becomes Z:/src/tests here and Z:\src\tests after the loop.
    std::string windows = "Z:" + path;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    return windows;
}

bool Contains(const std::string& haystack, const std::string& needle)
{
    // An empty needle is found at position 0, so an expectation with an empty text would pass on
    // whatever was printed.
    return haystack.find(needle) != std::string::npos;
}

bool MakeFolders(const std::string& path)
{
    // Creates the parents first, since CreateDirectoryA makes one level only. For C:\a\b the last
    // backslash is at 4, so C:\a is made first; there it is at 2, the drive root, and the
    // recursion stops. The parents' results are dropped because a missing parent makes the last
    // call fail as well.
    size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash > 2)
        MakeFolders(path.substr(0, slash));
    // A folder that is already there counts as success, which is what the recursion meets on most
    // parents.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The sample client, installed by sheethost and filled from samples/manifest.txt.
class HostSampleClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts without a registered client, whatever ran before. InstallClientRefusals depends
        // on this: it checks that no client key exists after a refused installation.
        ASSERT_TRUE(support::UnregisterClients());
        root_ = support::ScratchDir("host");
        // Only the path is set here; the folder itself is left for install-client to make, so that
        // the tests see a real first installation.
        dir_ = root_ + "\\client";
        work_ = root_ + "\\work";
        ASSERT_TRUE(MakeFolders(work_));
        // Has to be read before the work folder is written below, because that write creates
        // kPloxaKey itself and the answer would then be true each time.
        hadPloxaKey_ = support::RegistryKeyExists(HKEY_CURRENT_USER, kPloxaKey);
        // Long cells are logged in the spreadsheet's work folder, not in build/bin.
        ASSERT_TRUE(support::SetRegistryText(HKEY_CURRENT_USER, kWorkDirKey, "JA", work_));
    }
    void TearDown() override
    {
        // Not asserted, so that the registry and folder clean-up after it still runs when this
        // step fails.
        support::UnregisterClients();
        // If the user had a Ploxa key before the test, only the Work key goes and the rest stays.
        // Otherwise the whole tree came from SetUp and is removed from its top.
        support::DeleteRegistryTree(HKEY_CURRENT_USER, hadPloxaKey_ ? kWorkDirKey : kPloxaKey);
        support::RemoveTree(root_);
    }

    // install-client --samples: the manifest's servers, then every manifest file built.
    void InstallSamples()
    {
        // The sample files are built with this tool during the installation, so without it the
        // test is skipped and not failed. GTEST_SKIP returns from this function only, which is why
        // tests call SamplesInstalled and not this directly.
        if (!support::FileExists(support::ExeDir() + "\\tambymkdb.exe"))
            GTEST_SKIP() << "tambymkdb.exe is not built, so the sample databases cannot be made";
        ProgramResult install = RunHost("install-client " + Quote(dir_) + " --samples");
        ASSERT_EQ(0u, install.exitCode) << install.err;
        // These two lines stand for the whole installation: one server entry written, and one
        // database on that server built from its source.
        ASSERT_TRUE(Contains(install.out, "  server    srv01 = " + dir_ + "\\servers\\srv01\n")) << install.out;
        ASSERT_TRUE(Contains(install.out, "  built     " + dir_ + "\\servers\\srv01\\hr\\staff.tdb <- ")) << install.out;
    }
    // InstallSamples; false when the test is to stop there (skipped, or the install failed).
    bool SamplesInstalled()
    {
        // A skip or a failed ASSERT inside a helper leaves the helper but not the test that called
        // it. Both states are therefore queried here, and each caller returns at once on false.
        InstallSamples();
        return !IsSkipped() && !HasFatalFailure();
    }

    // A database of the test's own in the client's data folder.
    void AddDatabase(const std::string& file, const std::string& json)
    {
        // Receives the builder's explanation, which is printed if the assertion fails. That
        // failure leaves only this helper, so the test body continues with the failure recorded.
        // The data folder has to exist, which means that install-client must have run first.
        std::string message;
        ASSERT_TRUE(support::BuildDatabase(dir_ + "\\data\\" + file, json, &message)) << message;
    }

    // dir_ and work_ both lie below root_, so removing root_ in TearDown clears the client, its
    // databases and the log together.
    std::string root_, dir_, work_;
    bool hadPloxaKey_ = false;
};

std::string Expected(const char* name)
{
    // The folder is a macro holding a Unix path, hence the conversion. The file is read as raw
    // bytes, so line ends and the byte order mark take part in comparisons.
    return support::ReadBytes(FromUnix(TAMBY_HOST_EXPECTED_DIR) + "\\" + name);
}

// The text without its CRs, as a Unix reader sees a Windows program's lines.
std::string WithoutCarriageReturns(const std::string& text)
{
    // Drops each CR, also one that is not followed by LF, so both sides of a comparison have to
    // pass through here.
    std::string lines;
    for (char c : text)
        if (c != '\r')
            lines += c;
    return lines;
}

// The rows of a CSV file of sheethost (UTF-8 with a byte order mark, quoted texts) as
// tab-separated ANSI lines without CRs: how the hosting guide's sample prints a table.
std::string CsvAsTabbedRows(const std::string& csv)
{
    // Walks the UTF-8 bytes one at a time. That cannot split a character wrongly, because the
    // bytes of a multi-byte character are all 0x80 or above and none equals a quote or a comma.
    std::string rows;
    // Steps over the three bytes of the byte order mark if they are there, so that they don't end
    // up in the first title.
    size_t at = csv.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Stays set across line breaks, so a break or comma inside a quoted text is copied as it is
    // and does not end the cell.
    bool quoted = false;
    for (; at < csv.size(); ++at) {
        char c = csv[at];
        if (quoted) {
            // Two quotes inside a quoted text stand for one: the second is copied and skipped by
            // the ++at. So "a ""b""",1 becomes a "b", a tab and 1.
            if (c == '"' && at + 1 < csv.size() && csv[at + 1] == '"')
                rows += csv[++at];
            else if (c == '"')
                quoted = false;
            else
                rows += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows += '\t';
        } else {
            rows += c;
        }
    }
    // Converted only after the parsing is done, so that the result can be compared with the ANSI
    // bytes the sample host prints.
    return WithoutCarriageReturns(support::Utf8ToAnsi(rows));
}

// Presses OK on every dialog-class window with one of the captions that a process
// running the given program shows, until it is destroyed; the captions it answered.
class ProgramDialogAnswerer {
public:
    // The watcher starts in the constructor's body, after all members have been initialized,
    // because the thread may use them at once. If the thread cannot be created, thread_ stays null
    // and no dialog is answered.
    ProgramDialogAnswerer(std::string program, std::vector<std::string> captions)
        : program_(std::move(program)), captions_(std::move(captions))
    {
        thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~ProgramDialogAnswerer()
    {
        // Signals first and waits afterwards. The watcher notices the flag at its next check,
        // after at most one more round of windows and the 50 ms pause. Without the wait it could
        // go on using members that are being destroyed.
        InterlockedExchange(&stop_, 1);
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
    }
    // The running thread holds a pointer to this object, so a copy would share the thread handle
    // and close it a second time.
    ProgramDialogAnswerer(const ProgramDialogAnswerer&) = delete;
    ProgramDialogAnswerer& operator=(const ProgramDialogAnswerer&) = delete;

    // Read after destruction, or while nothing runs.
    std::vector<std::string> answered;

private:
    static DWORD WINAPI Watch(LPVOID self)
    {
        auto* answerer = static_cast<ProgramDialogAnswerer*>(self);
        // With 0 as both the new and the compared value this changes nothing; it serves as an
        // atomic read of the flag that the destructor sets from another thread.
        while (!InterlockedCompareExchange(&answerer->stop_, 0, 0)) {
            // Polls the top-level windows about 20 times a second, so a dialog is answered shortly
            // after it appears, however many follow one another.
            EnumWindows(Visit, reinterpret_cast<LPARAM>(answerer));
            Sleep(50);
        }
        return 0;
    }
    // Runs on the watcher thread for each top-level window. It returns TRUE on both paths, since
    // FALSE would end the enumeration and leave later windows unseen until the next round.
    static BOOL CALLBACK Visit(HWND window, LPARAM self)
    {
        auto* answerer = reinterpret_cast<ProgramDialogAnswerer*>(self);
        // A caption is cut at 255 bytes, so a longer one in captions_ could not match.
        char className[32] = {}, caption[256] = {};
        GetClassNameA(window, className, sizeof className);
        GetWindowTextA(window, caption, sizeof caption);
        // #32770 is the window class of Windows' own dialogs, message boxes included. The cheap
        // checks come first; OfProgram, which takes a snapshot of all processes, is reached only
        // by a visible dialog with a wanted caption that has not been answered yet.
        if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window) ||
            std::find(answerer->captions_.begin(), answerer->captions_.end(), caption) == answerer->captions_.end() ||
            std::find(answerer->done_.begin(), answerer->done_.end(), window) != answerer->done_.end() ||
            !answerer->OfProgram(window))
            return TRUE;
        // The window can still be there on the next round while its program handles the click.
        // Remembering the handle keeps it from being pressed, and listed in answered, twice.
        answerer->done_.push_back(window);
        answerer->answered.push_back(caption);
        // Sends what a click on the OK button would send. It is posted, because SendMessageA would
        // hold the watcher until the dialog's handler returned, and that handler may itself open
        // the next message box.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
        return TRUE;
    }
    // Matches the window's process by id and by program name. The caption alone is not enough,
    // since sheethost shows a message box with the same caption as the hosting sample.
    bool OfProgram(HWND window) const
    {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return false;
        PROCESSENTRY32 entry = {};
        // Process32First fails unless dwSize holds the size of the structure, so it has to be set
        // before the first call.
        entry.dwSize = sizeof entry;
        bool match = false;
        // Ends at the first match. The id selects the owner of the window, and its file name is
        // then compared without regard to case.
        for (BOOL more = Process32First(snapshot, &entry); more && !match; more = Process32Next(snapshot, &entry))
            match = entry.th32ProcessID == id && lstrcmpiA(entry.szExeFile, program_.c_str()) == 0;
        CloseHandle(snapshot);
        return match;
    }

    std::string program_;
    std::vector<std::string> captions_;
    // Touched by the watcher thread only, so it needs no lock.
    std::vector<HWND> done_;
    // A LONG because the Interlocked functions work on that type; it is the one member that both
    // threads access while the watcher runs.
    LONG stop_ = 0;
    HANDLE thread_ = nullptr;
};

}  // namespace

// Installs twice with the same command and checks the files each time, then the registry entries
// and the installed program once at the end.
TEST_F(HostSampleClient, InstallClientIntoAFreshPrefix)
{
    // A server given by name alone gets the folder servers\<name> under the client, while
    // name=folder is taken as given. The entries are expected in the order of the command line,
    // and the whole file is compared, so an extra line fails too.
    std::string expectedSettings = "[Tamby]\r\nDirectory=" + dir_ + "\\data\r\n[Servers]\r\nsrv01=" + dir_ +
                                   "\\servers\\srv01\r\n" + U("本社") + "=" + root_ + "\\honsha\r\n";
    std::string command = "install-client " + Quote(dir_) + " --version 8.5 --server srv01 --server " +
                          Quote(U("本社") + "=" + root_ + "\\honsha");
    // The second run must end in the same state: a tamby.ini that gained a second srv01 line, for
    // example, would no longer equal the expected text.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run == 1 ? "first run" : "second run, over the first");
        ProgramResult install = RunHost(command);
        ASSERT_EQ(0u, install.exitCode) << install.err;
        EXPECT_TRUE(Contains(install.out, "installed the Tamby client, version 8.5, in " + dir_)) << install.out;
        EXPECT_EQ(expectedSettings, support::ReadBytes(dir_ + "\\tamby.ini"));
        EXPECT_EQ(support::ReadBytes(support::ExeDir() + "\\TAMBYLIB.dll"), support::ReadBytes(dir_ + "\\TAMBYLIB.dll"));
        // The program is installed under another name: tambyclient.exe in the build folder becomes
        // tamby.exe in the client, which is also the Name value checked in the registry below.
        EXPECT_EQ(support::ReadBytes(support::ExeDir() + "\\tambyclient.exe"), support::ReadBytes(dir_ + "\\tamby.exe"));
        for (const std::string& folder : {dir_ + "\\data", dir_ + "\\servers\\srv01", root_ + "\\honsha"})
            EXPECT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << folder;
    }
    HKEY key;
    // The version given on the command line is part of the key's path. ASSERT is used because the
    // queries below need an open key.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Pivra\\Tamby\\8.5", 0, KEY_READ, &key));
    char value[260];
    DWORD size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_EQ(dir_, std::string(value));
    // RegQueryValueExA has replaced size with the length of the first value. It must be the full
    // buffer size again, or a longer second value would fail with ERROR_MORE_DATA.
    size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_EQ("tamby.exe", std::string(value));
    RegCloseKey(key);

    // Starts the installed copy, not the one in the build folder, so this also shows that it runs
    // from its new place.
    ProgramResult program = support::RunProgram(Quote(dir_ + "\\tamby.exe"));
    EXPECT_EQ(0u, program.exitCode);
    EXPECT_TRUE(Contains(program.out, "Tamby sample client")) << program.out;
}

// A bad version ends with the usage code 2, a bad server name with the setup code 3. In both cases
// nothing may have been registered.
TEST_F(HostSampleClient, InstallClientRefusals)
{
    struct Case { const char* name; std::string arguments; unsigned exitCode; std::string message; } cases[] = {
        {"version that is no number", " --version 9.x", kUsage, "the version \"9.x\" is not a number above 0"},
        {"version of letters", " --version abc", kUsage, "the version \"abc\" is not a number above 0"},
        {"version 0", " --version 0", kUsage, "the version \"0\" is not a number above 0"},
        {"server name with a bracket", " --server [srv]", kSetup, "\"[srv]\" is no server name"},
        {"empty server name", " --server =C:\\x", kSetup, "\"=C:\\x\" is no server name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult install = RunHost("install-client " + Quote(dir_) + c.arguments);
        EXPECT_EQ(c.exitCode, install.exitCode);
        EXPECT_TRUE(Contains(install.err, c.message)) << install.err;
        // Checked after each case, so a refusal that came only after the registry had been written
        // would be noticed. SetUp removed the key beforehand.
        EXPECT_FALSE(support::RegistryKeyExists(HKEY_LOCAL_MACHINE, support::kTambyKey));
    }
}

// Each case takes the path from database to CSV and compares whole files, so quoting, number
// formats, line ends and the byte order mark are all covered.
TEST_F(HostSampleClient, ImportedViewsMatchTheirCsvByteForByte)
{
    if (!SamplesInstalled())
        return;
    struct Case { const char* name; std::string arguments; const char* expected; } cases[] = {
        {"categorised view with every column class and a long cell",
         "--file " + Quote("sales\\daily.tdb") + " --view " + Quote(U("担当者別")), "sales-by-person.csv"},
        {"every value kind, found by its alias", "--server \"\" --file sales\\daily.tdb --view AllKinds",
         "sales-all-kinds.csv"},
        {"labels that spreadsheets retype, blanks, breaks, a cut cell, numbers that are not finite",
         "--file hostile.tdb --view Hostile", "hostile-labels.csv"},
    };
    // Has to come after the sample installation, which creates the data folder. Its source is a
    // fixture of these tests and not one of the samples.
    AddDatabase("hostile.tdb", support::ReadBytes(FromUnix(TAMBY_HOST_FIXTURE_DIR) + "\\hostile-labels.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string csv = root_ + "\\out.csv";
        // The view with the long cell raises a message box, which --unattended answers; without it
        // the run could wait for a click.
        ProgramResult import = RunHost("import " + c.arguments + " --csv " + Quote(csv) + " --unattended");
        ASSERT_EQ(0u, import.exitCode) << import.err;
        std::string expected = Expected(c.expected);
        // If the reference could not be read and the import wrote nothing, two empty strings would
        // compare equal. This stops the case before that can count as a match.
        ASSERT_FALSE(expected.empty()) << c.expected;
        EXPECT_EQ(expected, support::ReadBytes(csv));
        EXPECT_TRUE(Contains(import.out, "wrote " + csv + " (CSV, UTF-8)")) << import.out;
        // All cases write to the same path. Removing the file keeps a later case from passing on
        // the output of an earlier one.
        DeleteFileA(csv.c_str());
    }
}

// First both output files from one import, then each option alone with a path whose folder does
// not exist.
TEST_F(HostSampleClient, WorkbookBesideTheCsvAndFilesThatCannotBeWritten)
{
    if (!SamplesInstalled())
        return;
    std::string xlsx = root_ + "\\out.xlsx";
    std::string csv = root_ + "\\out.csv";
    ProgramResult both = RunHost("import --file sales\\daily.tdb --view ByDate --xlsx " + Quote(xlsx) + " --csv " +
                                 Quote(csv));
    ASSERT_EQ(0u, both.exitCode) << both.err;
    // The CSV is reported before the workbook although the command names --xlsx first: the order
    // of the lines is fixed and does not follow the options.
    EXPECT_TRUE(Contains(both.out, "\nwrote " + csv + " (CSV, UTF-8)\nwrote " + xlsx + " (workbook)\n")) << both.out;
    // A workbook is a ZIP archive, and this is the signature of its first entry. Comparing find
    // with 0 requires it at the very start of the file.
    EXPECT_EQ(0u, support::ReadBytes(xlsx).find("PK\x03\x04"));
    EXPECT_FALSE(support::FileExists(xlsx + ".new"));

    std::string missing = root_ + "\\no such folder\\out";
    for (const char* option : {"--xlsx", "--csv"}) {
        SCOPED_TRACE(option);
        ProgramResult refused = RunHost("import --file sales\\daily.tdb --view ByDate " + std::string(option) + " " +
                                        Quote(missing));
        // Exit code 4 is sheethost's own, outside the import results, because the import worked
        // and only the writing failed.
        EXPECT_EQ(unsigned(kOutput), refused.exitCode);
        EXPECT_TRUE(Contains(refused.err, "sheethost: cannot write " + missing + ": ")) << refused.err;
    }
}

// An output never replaces an input of its run, nor a file of the user's that has the
// name a temporary file would take; a failed write leaves no temporary file behind.
TEST_F(HostSampleClient, OutputsNeverReplaceFilesTheyDidNotWrite)
{
    if (!SamplesInstalled())
        return;
    std::string database = dir_ + "\\data\\sales\\daily.tdb";
    std::string customers = dir_ + "\\servers\\srv01\\sales\\customers.tdb";
    std::string workspace = dir_ + "\\data\\desktop.dsk";
    std::string settings = dir_ + "\\tamby.ini";
    // One of each kind of file that a run reads: a local database, a server's database, the
    // workspace and the settings.
    const std::string inputs[] = {database, customers, workspace, settings};
    // The bytes before the refused runs, in the same order as inputs, so that the index i pairs
    // them up afterwards.
    std::vector<std::string> before;
    for (const std::string& input : inputs)
        before.push_back(support::ReadBytes(input));
    const std::string daily = "--file sales\\daily.tdb --view ByDate ";
    struct Case { const char* name; std::string arguments; std::string message; } cases[] = {
        {"CSV over the database", daily + "--csv " + Quote(database),
         "--csv names the database being imported, " + database},
        {"workbook over the database by another spelling", daily + "--xlsx " + Quote(dir_ + "\\DATA\\.\\sales\\DAILY.TDB"),
         "--xlsx names the database being imported"},
        {"a server's database", "--server srv01 --file sales\\customers.tdb --view ByCompany --csv " + Quote(customers),
         "--csv names the database being imported, " + customers},
        {"the workspace file", daily + "--xlsx " + Quote(workspace), "--xlsx names the client's workspace file"},
        {"the settings file", daily + "--csv out.csv --xlsx " + Quote(settings),
         "--xlsx names the client's settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult refused = RunHost("import " + c.arguments + " --unattended");
        EXPECT_EQ(unsigned(kUsage), refused.exitCode);
        EXPECT_TRUE(Contains(refused.err, c.message)) << refused.err;
    }
    // The exit code alone would not show a file that was emptied before the refusal, so the
    // contents are compared as well.
    for (size_t i = 0; i < std::size(inputs); ++i)
        EXPECT_EQ(before[i], support::ReadBytes(inputs[i])) << inputs[i];

    std::string csv = root_ + "\\out.csv";
    // Occupies the name out.csv.new before the import. The import has to succeed anyway and leave
    // these bytes alone.
    ASSERT_TRUE(support::WriteBytes(csv + ".new", "the user's own"));
    ProgramResult written = RunHost("import " + daily + "--csv " + Quote(csv) + " --unattended");
    ASSERT_EQ(0u, written.exitCode) << written.err;
    EXPECT_EQ(0u, support::ReadBytes(csv).find("\xEF\xBB\xBF")) << "a CSV, with its byte order mark";
    EXPECT_EQ("the user's own", support::ReadBytes(csv + ".new"));
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The pattern matches out.csv itself and each name that begins with it, so a temporary file
    // would be found whatever ending it was given.
    HANDLE search = FindFirstFileA((root_ + "\\out.csv*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // FindFirstFileA promises no order, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"out.csv", "out.csv.new"}), names) << "no temporary file is left";
}

// Without an output option the import prints its table. The expected texts are plain UTF-8
// literals, not passed through U, because that is how sheethost writes to a pipe.
TEST_F(HostSampleClient, TableOnAPipeIsUtf8WithTheTitlesAsHeader)
{
    if (!SamplesInstalled())
        return;
    ProgramResult import = RunHost("import --server srv01 --file sales\\customers.tdb --view ByCompany");
    ASSERT_EQ(0u, import.exitCode) << import.err;
    // The row count includes the title row: 4 entries and 1 row of titles make 5.
    EXPECT_TRUE(Contains(import.out, "view \"ByCompany\": 5 columns, 5 rows (the titles and 4 entries)")) << import.out;
    // Labels left, numbers right, a rule under the titles.
    EXPECT_TRUE(Contains(import.out, "会社名             | 担当者    | 電話")) << import.out;
    EXPECT_TRUE(Contains(import.out, "---+-")) << import.out;
    EXPECT_TRUE(Contains(import.out, "|   4.25e+06\n")) << import.out;  // right-aligned under 年間取引額
    EXPECT_TRUE(Contains(import.out, "ﾐﾄﾞﾘ電機")) << import.out;

    ProgramResult tsv = RunHost("import --server srv01 --file sales\\customers.tdb --view ByCompany --tsv");
    ASSERT_EQ(0u, tsv.exitCode) << tsv.err;
    // Found at position 0, so with --tsv the titles open the output and no summary line comes
    // before them. The lines end with CR LF here, while those of the table end with LF.
    EXPECT_EQ(0u, tsv.out.find("会社名\t担当者\t電話\t取引開始\t年間取引額\r\n")) << tsv.out;
}

// Makes one database for each way an import can fail, then compares exit code, message and the
// empty standard output. The run without a client comes last because it removes the installation
// that the others use.
TEST_F(HostSampleClient, EveryResultCodeHasItsMessageAndExitCode)
{
    if (!SamplesInstalled())
        return;
    // 257 output columns: one more than a range may have.
    std::string wide = "{\"kind\": \"database\", \"title\": \"wide\", \"views\": [{\"name\": \"Wide\", \"columns\": [";
    std::string values;
    // Builds the column list and the single entry's values in step, since the entry needs one
    // value per column. The items run from c0 to c256, which is 257 columns against a limit of
    // 256.
    for (int i = 0; i < 257; ++i) {
        wide += std::string(i ? "," : "") + "{\"item\": \"c" + std::to_string(i) + "\", \"formula\": \"c\"}";
        values += std::string(i ? "," : "") + "{\"number\": " + std::to_string(i) + "}";
    }
    wide += "], \"entries\": [{\"values\": [" + values + "]}]}]}";
    AddDatabase("wide.tdb", wide);
    // The file itself is sound and opens; only the design of its view carries the version number
    // 2. The failure is therefore expected in reading the view, with kFailed and not kCannotOpen.
    AddDatabase("badformat.tdb",
                "{\"kind\": \"database\", \"title\": \"bad\", \"views\": [{\"name\": \"V2\", \"format\": "
                "{\"version\": 2}, \"columns\": [{\"item\": \"a\", \"formula\": \"a\"}], \"entries\": "
                "[{\"values\": [{\"number\": 1}]}]}]}");
    std::string daily = support::ReadBytes(dir_ + "\\data\\sales\\daily.tdb");
    // The first half of a real database: the beginning is as it should be, and the rest is gone.
    ASSERT_TRUE(support::WriteBytes(dir_ + "\\data\\truncated.tdb", daily.substr(0, daily.size() / 2)));
    ASSERT_TRUE(support::WriteBytes(dir_ + "\\data\\garbage.tdb", std::string(4096, '\x5A')));
    ASSERT_TRUE(support::WriteBytes(dir_ + "\\data\\empty.tdb", ""));
    struct Case { const char* name; std::string arguments; unsigned exitCode; std::string message; } cases[] = {
        {"too many columns", "--file wide.tdb --view Wide", kTooLarge,
         "the range is too large: more than 256 columns or more than 65536 rows (title row included)"},
        {"missing file", "--file missing.tdb --view V", kCannotOpen,
         "database cannot be opened: local file \"missing.tdb\": there is no such file"},
        {"missing file on a server", "--server srv01 --file missing.tdb --view V", kCannotOpen,
         "database cannot be opened: file \"missing.tdb\" on server \"srv01\": there is no such file"},
        {"server not listed", "--server elsewhere --file sales\\customers.tdb --view ByCompany", kCannotOpen,
         "database cannot be opened: file \"sales\\customers.tdb\" on server \"elsewhere\": the server is not "
         "listed in the client's tamby.ini"},
        {"truncated file", "--file truncated.tdb --view ByPerson", kCannotOpen,
         "database cannot be opened: local file \"truncated.tdb\": the file is there but damaged"},
        {"garbage", "--file garbage.tdb --view V", kCannotOpen,
         "database cannot be opened: local file \"garbage.tdb\": the file is there but damaged"},
        {"empty file", "--file empty.tdb --view V", kCannotOpen,
         "database cannot be opened: local file \"empty.tdb\": the file is there but damaged"},
        {"no such view", "--file sales\\daily.tdb --view " + Quote(U("ない")), kNoView,
         U("no view named \"ない\" in local file \"sales\\daily.tdb\"")},
        {"view without entries", "--file sales\\daily.tdb --view " + Quote(U("空のビュー")), kNoEntries,
         U("the view \"空のビュー\" has no entries")},
        {"design of an unknown version", "--file badformat.tdb --view V2", kFailed,
         "the view \"V2\" could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult import = RunHost("import " + c.arguments + " --unattended");
        EXPECT_EQ(c.exitCode, import.exitCode);
        // The messages are kept in ANSI, as the arguments are, and sheethost writes to the pipe in
        // UTF-8. The conversion leaves the purely ASCII messages unchanged.
        EXPECT_TRUE(Contains(import.err, "sheethost: " + support::AnsiToUtf8(c.message))) << import.err;
        // A failed import must print nothing here, so that a program reading the pipe does not
        // mistake part of a table for a result.
        EXPECT_TRUE(import.out.empty()) << import.out;
        // The other failures concern one view or its contents, which the views command is not
        // asked for. For the rest its arguments are cut before --view: --file missing.tdb --view V
        // becomes --file missing.tdb.
        if (c.exitCode != kCannotOpen)
            continue;
        // views opens the database as the import does, and says the same.
        ProgramResult views = RunHost("views " + c.arguments.substr(0, c.arguments.find(" --view")));
        EXPECT_EQ(c.exitCode, views.exitCode);
        EXPECT_TRUE(Contains(views.err, "sheethost: " + support::AnsiToUtf8(c.message))) << views.err;
        EXPECT_TRUE(views.out.empty()) << views.out;
    }

    // From here on no client is registered, so a case added below this line would end with kSetup
    // whatever it was meant to test.
    ASSERT_TRUE(support::UnregisterClients());
    ProgramResult noClient = RunHost("import --file sales\\daily.tdb --view ByPerson");
    EXPECT_EQ(unsigned(kSetup), noClient.exitCode);
    EXPECT_TRUE(Contains(noClient.err, "no Tamby client is installed")) << noClient.err;
}

// The whole output is compared, so the order, the spacing and the absence of extra lines are
// checked together. The view without entries is listed like the others.
TEST_F(HostSampleClient, ViewsListsEachViewWithItsAliasesInTheDatabasesOrder)
{
    if (!SamplesInstalled())
        return;
    ProgramResult local = RunHost("views --file sales\\daily.tdb");
    EXPECT_EQ(0u, local.exitCode) << local.err;
    // On a pipe the list is UTF-8, as the table is.
    EXPECT_EQ("担当者別  (alias ByPerson)\n日付別  (alias ByDate)\n全種類  (alias AllKinds)\n空のビュー  (alias Empty)\n",
              local.out);
    // Zeta stands before Alpha in the database, so a list sorted by name would fail. The two views
    // also cover several aliases, joined by a comma, and none, where the bracket is left out.
    AddDatabase("plain.tdb",
                "{\"kind\": \"database\", \"title\": \"p\", \"views\": ["
                "{\"name\": \"Zeta\", \"aliases\": [\"Z1\", \"Z2\"], \"columns\": [{\"item\": \"a\", \"formula\": \"a\"}], "
                "\"entries\": []}, {\"name\": \"Alpha\", \"columns\": [{\"item\": \"a\", \"formula\": \"a\"}], "
                "\"entries\": []}]}");
    ProgramResult plain = RunHost("views --file plain.tdb");
    EXPECT_EQ(0u, plain.exitCode) << plain.err;
    EXPECT_EQ("Zeta  (alias Z1, Z2)\nAlpha\n", plain.out);
}

// The view ByPerson has a cell longer than 512 bytes. Its text goes to the log in the work folder,
// and the warning that would be a message box goes to standard error.
TEST_F(HostSampleClient, LongCellsAreLoggedAndTheWarningIsPrintedUnattended)
{
    if (!SamplesInstalled())
        return;
    ProgramResult import = RunHost("import --file sales\\daily.tdb --view ByPerson --unattended");
    ASSERT_EQ(0u, import.exitCode) << import.err;
    // The folder is the one SetUp stored in the registry; finding the file here shows that this
    // setting was followed.
    std::string log = work_ + "\\Corvane.txt";
    EXPECT_TRUE(Contains(import.err, "unattended: message box \"Ploxa Tambyデータ機能\":\n  512バイトを超えるセル入力"))
        << import.err;
    EXPECT_TRUE(Contains(import.err, "\n  " + log + "\nunattended: pressing OK\n")) << import.err;
    std::string logged = support::ReadBytes(log);
    // The log is in the ANSI code page, unlike the piped output, hence U. The order is a header
    // line ending with the view's name, the cell in brackets, then the text.
    EXPECT_TRUE(Contains(logged, "ByPerson\r\n[G6]\r\n" + U("12/02 10:15 お客様より電話。"))) << logged;
}

// Four hosts import views of many long cells at once into one work folder: every text
// reaches the log exactly once, under a header naming its own database and view.
TEST_F(HostSampleClient, LongCellsOfFourHostsAtOnceAreAllLoggedUnderTheirOwnHeaders)
{
    ProgramResult install = RunHost("install-client " + Quote(dir_));
    ASSERT_EQ(0u, install.exitCode) << install.err;
    // 4 hosts with 600 cells each give 2400 texts to find again in the log.
    const int kHosts = 4, kCells = 600;
    // Makes a text of exactly 600 characters, above the 512-byte limit, that differs for each
    // cell. Host 1, row 5 gives h1-5- and then 595 times the letter b. The prefix tells where a
    // text belongs, and the letter shows if parts of two hosts' texts were mixed.
    auto textOf = [](int host, int row) {
        std::string start = "h" + std::to_string(host) + "-" + std::to_string(row) + "-";
        return start + std::string(600 - start.size(), static_cast<char>('a' + host));
    };
    for (int host = 0; host < kHosts; ++host) {
        std::string entries;
        for (int row = 0; row < kCells; ++row)
            entries += std::string(row ? "," : "") + "{\"values\": [{\"text\": \"" + textOf(host, row) + "\"}]}";
        AddDatabase("h" + std::to_string(host) + ".tdb",
                    "{\"kind\": \"database\", \"title\": \"t\", \"views\": [{\"name\": \"Long\", \"columns\": "
                    "[{\"item\": \"a\", \"title\": \"A\"}], \"entries\": [" + entries + "]}]}");
    }
    // Given its full size before the threads start, so each thread writes to an element of its own
    // and the vector is not resized under them.
    std::vector<ProgramResult> results(kHosts);
    std::vector<std::thread> hosts;
    // The threads take host by value, because the loop variable changes while they run; the rest
    // is captured by reference and outlives them through the join below.
    for (int host = 0; host < kHosts; ++host)
        hosts.emplace_back([&, host] {
            std::string csv = root_ + "\\h" + std::to_string(host) + ".csv";
            results[host] = RunHost("import --file h" + std::to_string(host) + ".tdb --view Long --csv " + Quote(csv) +
                                    " --unattended");
        });
    // All threads are joined before the first ASSERT. Returning from the test with one still
    // running would destroy a joinable std::thread and end the whole program.
    for (std::thread& host : hosts)
        host.join();
    for (const ProgramResult& result : results)
        ASSERT_EQ(0u, result.exitCode) << result.err;

    std::string log = support::ReadBytes(work_ + "\\Corvane.txt");
    std::map<std::string, int> seen;
    // header is the host number from the latest header line, and -1 until there has been one.
    int header = -1, headers = 0;
    // Reads one line per round, or two for a cell: its bracketed line and the text under it. The
    // position is moved inside the body, past each CR LF.
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find("\r\n", at);
        ASSERT_NE(std::string::npos, end) << "every line ends with CR LF";
        std::string line = log.substr(at, end - at);
        at = end + 2;
        // A line that starts with a bracket names a cell and is followed by its text; other lines
        // have to be headers.
        if (line.empty() || line[0] != '[') {
            // Three spaces separate the first part of a header from the names of the database and
            // the view.
            size_t name = line.find("   ");
            ASSERT_NE(std::string::npos, name) << "a header line: " << line;
            std::string names = line.substr(name + 3);
            ASSERT_EQ(" Long", names.substr(names.size() - 5)) << line;
            // The names end with, for example, h2.tdb Long, which is 11 characters, so the tenth
            // from the end is the digit 2. This works for one-digit host numbers only, so kHosts
            // must not go above 10.
            header = names[names.size() - 10] - '0';
            ASSERT_EQ("h" + std::to_string(header) + ".tdb Long", names.substr(names.size() - 11)) << line;
            ++headers;
            continue;
        }
        size_t textEnd = log.find("\r\n", at);
        ASSERT_NE(std::string::npos, textEnd);
        std::string text = log.substr(at, textEnd - at);
        at = textEnd + 2;
        ASSERT_GE(header, 0) << "a text before any header";
        // Compares the first three characters, such as h2-, with the current header. Two hosts
        // writing into each other's section would show up here.
        EXPECT_EQ("h" + std::to_string(header) + "-", text.substr(0, 3)) << "under another host's header";
        // Counts by the complete text, so a damaged text becomes an entry of its own and its
        // proper one is missing.
        ++seen[text];
    }
    // At least one header per host. More are allowed, since a host may write its cells in several
    // portions.
    EXPECT_GE(headers, kHosts);
    for (int host = 0; host < kHosts; ++host)
        for (int row = 0; row < kCells; ++row)
            ASSERT_EQ(1, seen[textOf(host, row)]) << "host " << host << ", row " << row;
    // The loop above found all 2400 expected texts, so a larger number here means that the log
    // holds a text no host was given.
    EXPECT_EQ(size_t(kHosts * kCells), seen.size());
}

// pick prints only the chosen database on standard output; the tree and the button presses go to
// standard error. browse then makes the same choice and imports, so its CSV must equal that of an
// import naming the file.
TEST_F(HostSampleClient, UnattendedBrowseTakesTheDatabaseSelectedOnOpening)
{
    if (!SamplesInstalled())
        return;
    ProgramResult pick = RunHost("pick --unattended");
    ASSERT_EQ(0u, pick.exitCode) << pick.err;
    EXPECT_EQ("server: (none: a local database)\nfile:   sales\\daily.tdb\n", pick.out);
    EXPECT_TRUE(Contains(pick.err, "営業日報   <- selected")) << pick.err;
    EXPECT_TRUE(Contains(pick.err, "(tab 3)\n    メモ")) << pick.err;
    EXPECT_TRUE(Contains(pick.err, "unattended: pressing OK on \"営業日報\"")) << pick.err;

    std::string csv = root_ + "\\browse.csv";
    ProgramResult browse = RunHost("browse --view " + Quote(U("担当者別")) + " --csv " + Quote(csv) + " --unattended");
    ASSERT_EQ(0u, browse.exitCode) << browse.err;
    EXPECT_TRUE(Contains(browse.out, "file:   sales\\daily.tdb\n")) << browse.out;
    EXPECT_EQ(Expected("sales-by-person.csv"), support::ReadBytes(csv));
}

// Two workspaces in which OK cannot yield a database. Both runs must end by themselves with the
// code for a cancelled dialog.
TEST_F(HostSampleClient, UnattendedBrowseNeverHangs)
{
    if (!SamplesInstalled())
        return;
    struct Case { const char* name; const char* workspace; const char* out; const char* err; } cases[] = {
        {"a workspace without databases: OK on the empty tree",
         "{\"kind\": \"workspace\", \"version\": 8, \"pages\": [{\"name\": \"empty\"}], \"databases\": []}",
         "cancelled: no database was chosen\n", "an empty tree"},
        {"a database without a file: the location message, then Cancel",
         "{\"kind\": \"workspace\", \"version\": 8, \"pages\": [{\"name\": \"p\"}], \"databases\": "
         "[{\"page\": 0, \"title\": \"nofile\", \"server\": \"srv01\", \"file\": \"\"}]}",
         "cancelled: no database was chosen\n", "the browse dialog stayed open after OK; pressing Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the workspace over the sample's desktop.dsk, which is the file the browse dialog
        // reads, so each case replaces the one before.
        AddDatabase("desktop.dsk", c.workspace);
        ProgramResult browse = RunHost("browse --view ByPerson --unattended");
        EXPECT_FALSE(browse.timedOut);
        EXPECT_EQ(unsigned(kCancelled), browse.exitCode) << browse.err;
        EXPECT_EQ(c.out, browse.out);
        // Exit code and standard output are the same in both cases; only this text tells which way
        // the dialog was left.
        EXPECT_TRUE(Contains(browse.err, c.err)) << browse.err;
    }
}

// The README's commands, as a newcomer types them: the sample client, then a database of
// one's own with a cell over 512 bytes, imported and browsed without --unattended, in a
// prefix where no one sees a window. None of them may wait for a person.
TEST_F(HostSampleClient, ReadmeCommandsNeverWaitForAPerson)
{
    if (!SamplesInstalled())
        return;
    std::string tool = Quote(support::ExeDir() + "\\tambymkdb.exe");
    std::string mine = FromUnix(TAMBY_HOST_FIXTURE_DIR) + "\\mine.json";
    // The tool takes the file to write first and the JSON source second.
    ProgramResult built = support::RunProgram(tool + " " + Quote(dir_ + "\\data\\mine.tdb") + " " + Quote(mine));
    ASSERT_EQ(0u, built.exitCode) << built.err;
    std::string workspace = support::ReadBytes(support::ExeDir() + "\\..\\samples\\workspace.json");
    // The last closing bracket of the sample has to be the end of its databases list, and that
    // list must not be empty, because the inserted text starts with a comma.
    size_t end = workspace.rfind(']');
    ASSERT_NE(std::string::npos, end);
    workspace.insert(end, ",{\"page\": 0, \"title\": \"Mine\", \"server\": \"\", \"file\": \"mine.tdb\"}");
    ASSERT_TRUE(support::WriteBytes(root_ + "\\workspace.json", workspace));
    // Replaces the workspace of the sample installation. The pick and browse cases below expect
    // the added entry Mine to be the one selected.
    built = support::RunProgram(tool + " " + Quote(dir_ + "\\data\\desktop.dsk") + " " +
                                Quote(root_ + "\\workspace.json"));
    ASSERT_EQ(0u, built.exitCode) << built.err;

    const std::string noOneSees =
        "sheethost: no one can see a window here (Wine runs it with the null graphics driver), so dialogs and "
        "message boxes are answered as with --unattended";
    const std::string warning = "unattended: message box \"Ploxa Tambyデータ機能\":\n  512バイトを超えるセル入力";
    std::string xlsx = root_ + "\\mine.xlsx";
    // The expected texts are UTF-8, as sheethost writes them to a pipe, while the arguments are
    // ANSI. Each case checks one piece of each stream.
    struct Case { const char* name; std::string arguments; std::string out; std::string err; } cases[] = {
        {"run it by hand: a server's database",
         "import --server srv01 --file sales\\customers.tdb --view " + Quote(U("会社名順")),
         "view \"" + support::AnsiToUtf8(U("会社名順")) + "\": 5 columns", noOneSees},
        {"one's own database with a long cell", "import --file mine.tdb --view \"My view\" --xlsx " + Quote(xlsx),
         "view \"My view\": 5 columns, 6 rows (the titles and 5 entries)", warning},
        {"the same without --xlsx", "import --file mine.tdb --view \"My view\"", "| 長い備考です。長い備考です...\n",
         noOneSees},
        {"pick without --unattended", "pick", "file:   mine.tdb\n", "pressing OK on \"Mine\""},
        {"browse, as the README gives it", "browse --view \"My view\" --unattended", "5 columns, 6 rows", warning},
        {"browse without --unattended", "browse --view \"My view\"", "file:   mine.tdb\n", noOneSees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult run =
            support::RunProgram(Quote(support::ExeDir() + "\\sheethost.exe") + " " + c.arguments, 30000);
        // Checked before the exit code, since a program that was stopped at the limit has none of
        // its own to compare. The limit is 30000 ms, half of what RunHost allows.
        ASSERT_FALSE(run.timedOut) << "sheethost waited for a person";
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.out, c.out)) << run.out;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
    }
    EXPECT_EQ(0u, support::ReadBytes(xlsx).find("PK\x03\x04"));
    EXPECT_TRUE(Contains(support::ReadBytes(work_ + "\\Corvane.txt"), "My view\r\n[E3]\r\n")) << "the long cell's log";
}

// With a dash as its file, --csv writes to standard output in place of the table. The workbook has
// no such form, and two outputs may not share a file.
TEST_F(HostSampleClient, OutputsToStandardOutputAndToOneFileOnlyOnce)
{
    if (!SamplesInstalled())
        return;
    const std::string view = "--file " + Quote("sales\\daily.tdb") + " --view " + Quote(U("担当者別"));
    ProgramResult csv = RunHost("import " + view + " --csv - --unattended");
    ASSERT_EQ(0u, csv.exitCode) << csv.err;
    EXPECT_EQ(Expected("sales-by-person.csv"), csv.out) << "the CSV alone, in place of the table";

    std::string xlsx = root_ + "\\out.xlsx";
    ProgramResult both = RunHost("import " + view + " --csv - --xlsx " + Quote(xlsx) + " --unattended");
    ASSERT_EQ(0u, both.exitCode) << both.err;
    EXPECT_EQ(Expected("sales-by-person.csv"), both.out);
    // Standard output holds the CSV and must stay free of other lines, so the note about the
    // workbook moves to standard error.
    EXPECT_TRUE(Contains(both.err, "wrote " + xlsx + " (workbook)")) << both.err;

    // Replaces the workbook just written by a short known text, so that a refused run which
    // touched the file all the same is noticed.
    ASSERT_TRUE(support::WriteBytes(xlsx, "kept"));
    struct Case { const char* name; std::string arguments; std::string message; } cases[] = {
        {"one file for both", "--csv " + Quote(xlsx) + " --xlsx " + Quote(xlsx),
         "sheethost: --csv and --xlsx name the same file, " + xlsx + ": each needs a file of its own"},
        {"one file by two spellings", "--xlsx " + Quote(xlsx) + " --csv " + Quote(root_ + "\\.\\OUT.XLSX"),
         "--csv and --xlsx name the same file"},
        {"a workbook to standard output", "--xlsx -", "sheethost: --xlsx needs a file"},
        {"both to standard output", "--csv - --xlsx -", "sheethost: --xlsx needs a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult run = RunHost("import " + view + " " + c.arguments + " --unattended");
        EXPECT_EQ(unsigned(kUsage), run.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ("kept", support::ReadBytes(xlsx));
    }
}

// Moves one version between two folders and checks the note about databases in the old one. The
// steps build on each other: each run compares with the installation that the run before
// registered.
TEST_F(HostSampleClient, InstallingElsewhereTellsWhatIsLeftBehind)
{
    std::string first = root_ + "\\first";
    ProgramResult install = RunHost("install-client " + Quote(first) + " --server srv01");
    ASSERT_EQ(0u, install.exitCode) << install.err;
    std::string message;
    // One database in the data folder and one in a server's folder, because the note has to list
    // both places.
    ASSERT_TRUE(support::BuildDatabase(first + "\\data\\mine.tdb", R"({"kind": "database"})", &message)) << message;
    ASSERT_TRUE(support::BuildDatabase(first + "\\servers\\srv01\\shared.tdb", R"({"kind": "database"})", &message))
        << message;

    ProgramResult again = RunHost("install-client " + Quote(first) + " --server srv01");
    ASSERT_EQ(0u, again.exitCode) << again.err;
    EXPECT_FALSE(Contains(again.err, "note: version")) << "the same folder again is no move: " << again.err;

    ProgramResult moved = RunHost("install-client " + Quote(dir_));
    ASSERT_EQ(0u, moved.exitCode) << moved.err;
    // No version was given, so the note also shows that 9.0 is what install-client uses by itself.
    EXPECT_TRUE(Contains(moved.err, "sheethost: note: version 9.0 was installed in " + first + "; it now points to " +
                                        dir_ + ", so the databases of the old installation are no longer found:\n"))
        << moved.err;
    EXPECT_TRUE(Contains(moved.err, "\n  " + first + "\\data\\mine.tdb\n")) << moved.err;
    EXPECT_TRUE(Contains(moved.err, "\n  " + first + "\\servers\\srv01\\shared.tdb\n")) << moved.err;

    // A server folder shared by both installations leaves nothing behind.
    ProgramResult shared = RunHost("install-client " + Quote(first) + " --server " +
                                   Quote("srv01=" + first + "\\servers\\srv01"));
    // The registered installation is now the one in dir_, where no database was added, so the note
    // names dir_ as the old folder and lists nothing.
    ASSERT_EQ(0u, shared.exitCode) << shared.err;
    EXPECT_TRUE(Contains(shared.err, "note: version 9.0 was installed in " + dir_ + "; it now points to " + first +
                                         " (no database was left in the old folders)"))
        << shared.err;

    // A relative server folder is taken from the current folder, and says so.
    char current[MAX_PATH] = {};
    // sheethost is started from this process and takes over its current folder, so this is where
    // the relative server folder must end up.
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, current));
    // The process id keeps two test runs in the same current folder from using one name.
    std::string relative = "sheethost-test-" + std::to_string(GetCurrentProcessId());
    ProgramResult relativeRun = RunHost("install-client " + Quote(first) + " --server " + Quote("rel=" + relative));
    // This folder lies outside root_, so TearDown would not remove it. It goes before the
    // assertions, because a failed ASSERT would return and leave it behind.
    support::RemoveTree(std::string(current) + "\\" + relative);
    ASSERT_EQ(0u, relativeRun.exitCode) << relativeRun.err;
    EXPECT_TRUE(Contains(relativeRun.out, "  server    rel = " + std::string(current) + "\\" + relative + " (\"" +
                                               relative + "\" is relative: taken from the current folder)\n"))
        << relativeRun.out;
}

// Uses no fixture and installs nothing, as these command lines have to be settled before a client
// is looked for.
TEST(HostSheethostArguments, OverLongAndMissingArguments)
{
    std::string longView(300, 'v');
    std::string longJapanese;
    // 129 characters, well below 256, but 258 bytes: the limit counts bytes of the ANSI text. The
    // second byte of this character in CP932 is 0x5C, the code of a backslash, so code that reads
    // the text byte by byte could take it for one.
    for (int i = 0; i < 129; ++i)
        longJapanese += U("表");  // 258 bytes in CP932
    struct Case { const char* name; std::string arguments; unsigned exitCode; std::string message; } cases[] = {
        {"no command", "", kUsage, "sheethost: no command given"},
        {"unknown command", "export", kUsage, "sheethost: unknown command \"export\""},
        {"import without a file", "import --view V", kUsage, "sheethost: import needs --file"},
        {"a value missing", "import --file f --view", kUsage, "sheethost: --view needs a value"},
        {"view over 256 bytes", "import --file f --view " + longView, kUsage,
         "sheethost: the view name is too long: 300 bytes, limit 256"},
        {"view over 256 bytes in CP932", "browse --view " + Quote(longJapanese), kUsage,
         "sheethost: the view name is too long: 258 bytes, limit 256"},
        {"file over 256 bytes", "import --file " + longView + " --view V", kUsage,
         "sheethost: the file name is too long: 300 bytes, limit 256"},
        {"server over 256 bytes", "import --server " + longView + " --file f --view V", kUsage,
         "sheethost: the server name is too long: 300 bytes, limit 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult run = RunHost(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    // The flags tell which usage lines must appear. Help on one command shows that command only,
    // and -h wins even where the rest of the command line is incomplete, as in import --file f -h.
    struct Help { const char* arguments; bool install; bool import; } helps[] = {
        {"help", true, true}, {"--help", true, true}, {"import --help", false, true},
        {"import --file f -h", false, true}, {"help import", false, true}, {"install-client --help", true, false},
    };
    for (const Help& h : helps) {
        SCOPED_TRACE(h.arguments);
        ProgramResult help = RunHost(h.arguments);
        EXPECT_EQ(0u, help.exitCode);
        EXPECT_EQ(0u, help.out.find("usage:\n")) << help.out;
        // Compared with the flag and not just expected to be true, so a usage line that should be
        // absent fails as well.
        EXPECT_EQ(h.import, Contains(help.out, "sheethost import [--server S] --file F --view V")) << help.out;
        EXPECT_EQ(h.install, Contains(help.out, "sheethost install-client DIR")) << help.out;
        EXPECT_TRUE(Contains(help.out, "exit codes: 0 done")) << help.out;
        // Every result of an import is worded with its exit code, however the lines wrap.
        std::string flat = help.out.substr(help.out.find("exit codes:"));
        // Joins the wrapped lines by replacing a line break and its two-space indent with one
        // space. Each replacement shortens the text by two characters, so the loop ends. The final
        // line break has no indent after it and stays.
        for (size_t at; (at = flat.find("\n  ")) != std::string::npos;)
            flat.replace(at, 3, " ");
        for (const ResultExit& r : kResultExits) {
            // Success is worded differently and was checked above as 0 done.
            if (r.result != TESSIK_OK) {
                // The space in front keeps a one-digit code from being found at the end of a
                // two-digit one, and the comma makes sure that the wording ends there.
                EXPECT_TRUE(Contains(flat, " " + std::to_string(r.exitCode) + " " + r.words + ",")) << flat;
            }
        }
        // The last item of the list, so a line break follows it instead of a comma.
        EXPECT_TRUE(Contains(flat, " " + std::to_string(kBadResult) + " unexpected result from the library\n")) << flat;
    }
}

// The sample host of docs/hosting.md, built from the guide as printed: on the sample
// client it picks the database selected when the dialog opens (the user's OK), imports
// "担当者別" through its literal and prints the same table sheethost does.
TEST_F(HostSampleClient, TheHostingGuidesSampleRunsAsPrinted)
{
    if (!SamplesInstalled())
        return;
    const std::string sample = support::ExeDir() + "\\hosting_import.exe";
    ASSERT_TRUE(support::FileExists(sample)) << "the hosting_sample target builds it";
    // The captions are converted because the answerer reads window titles through GetWindowTextA,
    // which returns ANSI text.
    const std::string browseCaption = U("Tambyﾃﾞｰﾀﾍﾞｰｽを開く");
    const std::string warningCaption = U("Ploxa Tambyデータ機能");
    ProgramResult run;
    std::vector<std::string> answered;
    {
        // Lives in a block of its own: watching begins before the program starts and ends with the
        // block, after the program has finished.
        ProgramDialogAnswerer answerer("hosting_import.exe", {browseCaption, warningCaption});
        run = support::RunProgram(Quote(sample) + " " + Quote(dir_), 60000);
        // Copied while the object still exists. The program has ended by then, so no further
        // dialog of its own can be added.
        answered = answerer.answered;
    }
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    // The lists must be equal in order and length, so a missing dialog fails, and so does a second
    // warning.
    EXPECT_EQ((std::vector<std::string>{browseCaption, warningCaption}), answered)
        << "OK on the dialog, then on the long-cell warning";
    // The guide's sample prints tabs and ANSI text where the reference is a quoted UTF-8 CSV. Both
    // are brought to the same form, so one reference file serves both programs.
    EXPECT_EQ(CsvAsTabbedRows(Expected("sales-by-person.csv")), WithoutCarriageReturns(run.out));
}
