// What the browse hands back: the ways of choosing a database and of cancelling, the
// location message for a database that cannot be handed over, and the host buffers'
// effective lengths with the cut that never leaves half a character.
#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "tests/support/browsefixture.h"
#include "tests/support/importtable.h"

using namespace browsetest;
using support::DialogDriver;

namespace {

const std::string kJapaneseFile = u8"ab売c";  // CP932: 'a' 'b' 0x94 0x84 'c'

const std::vector<Page> kPages = {{u8"営業"}, {u8"個人"}};
const std::vector<Database> kDatabases = {
    {0, "Beta", "srv02", "b\\beta.tdb"},
    {0, "Alpha", "srv01", "a\\alpha.tdb"},
    {1, "Local", "", "local\\mine.tdb"},
    {1, "NoFile", "srv09", ""},
    {1, "NoWhere", "", ""},
    {1, "Kanji", "srv05", kJapaneseFile},
};

// A script that puts the caret on a database of the tree, then acts.
DialogDriver ChooseThen(const std::string& page, const std::string& title, std::function<void(HWND)> act)
{
    DialogDriver driver(DialogCaption());
    driver.Then([=](HWND dialog) {
        HTREEITEM item = support::FindTreeItem(Tree(dialog), {Ansi(page), Ansi(title)});
        EXPECT_NE(nullptr, item) << title;
        support::SelectTreeItem(Tree(dialog), item);
    });
    driver.Then(act);
    return driver;
}

void PressOk(HWND dialog)
{
    support::ClickButton(dialog, IDOK);
}

std::string LocationCaption()
{
    return Ansi(u8"ｴﾗｰ");
}

// Corvane's FormatMessageA, asked about the error code `asked`: the call is recorded and
// answered by the system for the code `answered` instead, so that a test chooses what
// the system has to say.
struct FormatCall {
    DWORD flags = 0, asked = 0, language = 0, size = 0;
};
void* realFormat;
DWORD answered;
std::vector<FormatCall> formatCalls;

DWORD WINAPI AnswerFormat(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPSTR buffer, DWORD size,
                          va_list* arguments)
{
    formatCalls.push_back({flags, code, language, size});
    return reinterpret_cast<DWORD(WINAPI*)(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*)>(realFormat)(
        flags, source, answered, language, buffer, size, arguments);
}

// The system's text for code in the user's language; "" when it has none.
std::string SystemText(DWORD code)
{
    char text[1024] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  LANG_USER_DEFAULT, text, sizeof text, nullptr);
    return std::string(text, length);
}

// The first code from 1 up whose system text is at least min bytes and at most max.
DWORD CodeWithText(size_t min, size_t max)
{
    for (DWORD code = 1; code < 16000; ++code) {
        size_t length = SystemText(code).size();
        if (length >= min && length <= max)
            return code;
    }
    return 0;
}

}  // namespace

TEST_F(CorvaneBrowserDialog, ChoosingADatabaseWritesItsServerAndFile)
{
    InstallWorkspace(kPages, kDatabases);
    const std::string sales = u8"営業";
    struct Case {
        const char* name;
        std::string page;
        const char* title;
        std::function<void(HWND)> act;
        std::string server;
        std::string file;
    } cases[] = {
        {"OK button", sales, "Beta", PressOk, "srv02", "b\\beta.tdb"},
        {"double-click on the item", sales, "Alpha",
         [](HWND d) { support::DoubleClickTreeItem(Tree(d), support::CaretItem(Tree(d))); }, "srv01", "a\\alpha.tdb"},
        {"double-click notification", sales, "Beta", [](HWND d) { support::NotifyDoubleClick(d, kTreeId); }, "srv02",
         "b\\beta.tdb"},
        {"Enter", sales, "Alpha", [](HWND d) { support::PostKey(d, VK_RETURN); }, "srv01", "a\\alpha.tdb"},
        {"double-byte file path", u8"個人", "Kanji", PressOk, "srv05", Ansi(kJapaneseFile)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver driver = ChooseThen(c.page, c.title, c.act);
        HostBuffers buffers;
        EXPECT_EQ(1, Browse(driver, buffers));
        EXPECT_EQ(2u, driver.stepsRun);
        EXPECT_TRUE(driver.boxes.empty());
        EXPECT_EQ(Written(c.server, 260), buffers.server);
        EXPECT_EQ(Written(c.file, 260), buffers.file);
    }
}

// The first database is selected when the dialog opens: OK at once chooses it.
TEST_F(CorvaneBrowserDialog, OkAtOnceChoosesTheFirstDatabaseByTitle)
{
    InstallWorkspace(kPages, kDatabases);
    DialogDriver driver(DialogCaption());
    driver.Then(PressOk);
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));
    EXPECT_EQ(Written("srv01", 260), buffers.server);
    EXPECT_EQ(Written("a\\alpha.tdb", 260), buffers.file);
}

TEST_F(CorvaneBrowserDialog, LocalDatabaseWritesOnlyTheFile)
{
    InstallWorkspace(kPages, kDatabases);
    DialogDriver driver = ChooseThen(u8"個人", "Local", PressOk);
    HostBuffers buffers;
    EXPECT_EQ(1, Browse(driver, buffers));
    EXPECT_EQ(Unwritten(), buffers.server);
    EXPECT_EQ(Written("local\\mine.tdb", 260), buffers.file);
}

TEST_F(CorvaneBrowserDialog, CancelEscapeAndCloseWriteNothing)
{
    InstallWorkspace(kPages, kDatabases);
    struct Case { const char* name; std::function<void(HWND)> act; } cases[] = {
        {"Cancel button", [](HWND d) { support::ClickButton(d, IDCANCEL); }},
        {"Escape", [](HWND d) { support::PostKey(d, VK_ESCAPE); }},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver driver = ChooseThen(u8"営業", "Beta", c.act);
        HostBuffers buffers;
        EXPECT_EQ(1, Browse(driver, buffers));
        EXPECT_EQ(2u, driver.stepsRun);
        EXPECT_EQ(Unwritten(), buffers.server);
        EXPECT_EQ(Unwritten(), buffers.file);
    }
}

// A database without a file path cannot be handed over: the warning, the dialog stays
// open, and another database can still be chosen. The refused OK writes neither buffer,
// not even a server it has: what comes back is always one database's server and file.
TEST_F(CorvaneBrowserDialog, DatabaseWithoutFileShowsTheLocationMessage)
{
    InstallWorkspace(kPages, kDatabases);
    const std::string sales = u8"営業", own = u8"個人";
    struct Case {
        const char* name;
        const char* refused;
        std::string laterPage;
        const char* later;
        std::string server, file;
    } cases[] = {
        {"with a server, then a server database", "NoFile", sales, "Beta", Written("srv02", 260),
         Written("b\\beta.tdb", 260)},
        {"with a server, then a local database", "NoFile", own, "Local", Unwritten(), Written("local\\mine.tdb", 260)},
        {"local, then a server database", "NoWhere", sales, "Beta", Written("srv02", 260),
         Written("b\\beta.tdb", 260)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostBuffers buffers;
        std::string serverAfterRefusal, fileAfterRefusal;
        bool openAfterRefusal = false;
        DialogDriver driver = ChooseThen(own, c.refused, PressOk);
        driver.Then([&](HWND dialog) {
            openAfterRefusal = IsWindowVisible(dialog) != 0;
            serverAfterRefusal = buffers.server;
            fileAfterRefusal = buffers.file;
            support::SelectTreeItem(Tree(dialog), support::FindTreeItem(Tree(dialog), {Ansi(c.laterPage), c.later}));
            PressOk(dialog);
        });
        EXPECT_EQ(1, Browse(driver, buffers));
        EXPECT_TRUE(openAfterRefusal);
        EXPECT_EQ(Unwritten(), serverAfterRefusal);
        EXPECT_EQ(Unwritten(), fileAfterRefusal);
        EXPECT_EQ(c.server, buffers.server);
        EXPECT_EQ(c.file, buffers.file);

        ASSERT_EQ(1u, driver.boxes.size());
        const support::CaughtBox& box = driver.boxes[0];
        EXPECT_EQ(LocationCaption(), box.caption);
        // With the system's text for the last error when it has a short one, else alone.
        const std::string withReason = Ansi(u8"Tamby ﾃﾞｰﾀﾍﾞｰｽのﾛｹｰｼｮﾝの取得ができません。\n\n"
                                            u8"次のｴﾗｰはｵﾍﾟﾚｰﾃｨﾝｸﾞｼｽﾃﾑによって報告されました:\n");
        const std::string alone = Ansi(u8"Tamby ﾃﾞｰﾀﾍﾞｰｽのﾛｹｰｼｮﾝの取得ができません");
        EXPECT_TRUE(box.text == alone || (box.text.size() > withReason.size() &&
                                          box.text.compare(0, withReason.size(), withReason) == 0))
            << box.text;
        EXPECT_EQ(nullptr, box.owner);
        EXPECT_FALSE(box.dialogEnabled);  // task-modal: the thread's windows are disabled
        EXPECT_EQ(LoadIconA(nullptr, IDI_WARNING), box.icon);
    }
}

// Which message the refused OK shows: the system's text for the thread's last error after
// a line of its own when the text is short (it and its end fit 59 characters), else the
// plain message.
TEST_F(CorvaneBrowserDialog, LocationMessageCarriesTheSystemTextOnlyWhenItIsShort)
{
    InstallWorkspace(kPages, kDatabases);
    // Texts of 58 and 59 bytes: the longest that fits with its end, the shortest that does not.
    const DWORD shortCode = CodeWithText(1, 40);
    const DWORD fitsCode = CodeWithText(58, 58);
    const DWORD longCode = CodeWithText(59, 59);
    ASSERT_TRUE(shortCode && fitsCode && longCode) << "the system has no texts of the lengths this test needs";
    const DWORD noTextCode = 0x2000ABCD;  // an application's own code: no system text
    ASSERT_EQ("", SystemText(noTextCode));
    const std::string withReason = Ansi(u8"Tamby ﾃﾞｰﾀﾍﾞｰｽのﾛｹｰｼｮﾝの取得ができません。\n\n"
                                        u8"次のｴﾗｰはｵﾍﾟﾚｰﾃｨﾝｸﾞｼｽﾃﾑによって報告されました:");
    const std::string alone = Ansi(u8"Tamby ﾃﾞｰﾀﾍﾞｰｽのﾛｹｰｼｮﾝの取得ができません");
    struct Case {
        const char* name;
        DWORD code;
        std::string text;
    } cases[] = {
        {"a short system text", shortCode, withReason + "\n" + SystemText(shortCode)},
        {"a system text that just fits", fitsCode, withReason + "\n" + SystemText(fitsCode)},
        {"a system text one byte too long", longCode, alone},
        {"no system text", noTextCode, alone},
    };
    support::ImportHook format(corvane, "kernel32.dll", "FormatMessageA", reinterpret_cast<void*>(AnswerFormat));
    ASSERT_TRUE(format.Installed());
    realFormat = format.Original();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answered = c.code;
        formatCalls.clear();
        DialogDriver driver = ChooseThen(u8"個人", "NoWhere", PressOk);
        driver.Then([](HWND dialog) { support::ClickButton(dialog, IDCANCEL); });
        HostBuffers buffers;
        EXPECT_EQ(1, Browse(driver, buffers));
        ASSERT_EQ(1u, driver.boxes.size());
        EXPECT_EQ(LocationCaption(), driver.boxes[0].caption);
        EXPECT_EQ(c.text, driver.boxes[0].text);
        ASSERT_EQ(1u, formatCalls.size());
        EXPECT_TRUE(formatCalls[0].flags & FORMAT_MESSAGE_FROM_SYSTEM);
        EXPECT_FALSE(formatCalls[0].flags & FORMAT_MESSAGE_ALLOCATE_BUFFER);
        EXPECT_EQ(static_cast<DWORD>(LANG_USER_DEFAULT), formatCalls[0].language);
        EXPECT_EQ(59u, formatCalls[0].size);
    }
}

// Lengths 1 to 260 are used as given, longer ones as 255: the library writes exactly
// that many bytes (text, then zeros). 0 or a missing buffer: no dialog, result 0.
TEST_F(CorvaneBrowserDialog, BufferLengthsAndCuts)
{
    InstallWorkspace(kPages, kDatabases);
    const std::string file = Ansi(kJapaneseFile);  // 5 bytes, a double-byte character at 2
    struct Case {
        const char* name;
        unsigned long serverLength, fileLength;
        bool nullServer, nullFile;
        int result;
        size_t serverWritten, fileWritten;
        std::string fileKept;
    } cases[] = {
        {"server length 0", 0, 260, false, false, 0, 0, 0, ""},
        {"file length 0", 260, 0, false, false, 0, 0, 0, ""},
        {"no server buffer", 260, 260, true, false, 0, 0, 0, ""},
        {"no file buffer", 260, 260, false, true, 0, 0, 0, ""},
        {"length 1", 1, 1, false, false, 1, 1, 1, ""},
        {"length 259", 259, 259, false, false, 1, 259, 259, file},
        {"length 260", 260, 260, false, false, 1, 260, 260, file},
        {"length 261 counts as 255", 261, 261, false, false, 1, 255, 255, file},
        {"length 100000 counts as 255", 100000, 100000, false, false, 1, 255, 255, file},
        {"text fills the buffer", 260, 6, false, false, 1, 260, 6, file},
        {"last byte cut", 260, 5, false, false, 1, 260, 5, "ab\x94\x84"},
        {"a lone lead byte is cut too", 260, 4, false, false, 1, 260, 4, "ab"},
        {"cut before the character", 260, 3, false, false, 1, 260, 3, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostBuffers buffers;
        buffers.serverLength = c.serverLength;
        buffers.fileLength = c.fileLength;
        buffers.nullServer = c.nullServer;
        buffers.nullFile = c.nullFile;
        DialogDriver driver = ChooseThen(u8"個人", "Kanji", PressOk);
        EXPECT_EQ(c.result, Browse(driver, buffers));
        EXPECT_EQ(c.result == 1, driver.sawDialog);
        if (c.result == 0) {
            EXPECT_EQ(Unwritten(), buffers.server);
            EXPECT_EQ(Unwritten(), buffers.file);
            continue;
        }
        EXPECT_EQ(Written(std::string("srv05").substr(0, c.serverWritten - 1), c.serverWritten), buffers.server);
        EXPECT_EQ(Written(c.fileKept, c.fileWritten), buffers.file);
    }
}
