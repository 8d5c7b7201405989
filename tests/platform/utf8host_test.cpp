// A host whose manifest makes UTF-8 its ANSI code page: its Japanese names are found,
// a long Japanese cell is cut on a whole character, the warning box reads right, and
// the picked database's file comes back whole, also when the host's buffer cuts it.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/browsefixture.h"
#include "tests/support/fixture.h"
#include "tests/support/importfixture.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

namespace {

const char* const kWorkKey = "SOFTWARE\\Pivra\\Ploxa\\97.0\\Paths\\Work";

// True when text is valid UTF-8 throughout, so ends on a whole character.
bool EndsOnWholeUtf8Character(const std::string& text)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                               0) > 0;
}

}  // namespace

TEST(Utf8Host, TheProcessRunsInCodePage65001)
{
    ASSERT_EQ(static_cast<UINT>(CP_UTF8), GetACP()) << "the activeCodePage manifest";
}

class Utf8HostImport : public tessiktest::ImportFixture {};

TEST_F(Utf8HostImport, JapaneseNamesAreFoundAndTheLongCellIsCutWhole)
{
    using namespace tessiktest;
    const std::string file = u8"日本語の表.tdb";
    const std::string view = u8"一覧";
    std::string longCell;
    for (int i = 0; i < 300; ++i)
        longCell += u8"あい";  // 3 bytes each
    json columns = json::array({Column(u8"名前"), Column(u8"説明")});
    Build(file, Database(json::array({View(view, columns, json::array({Entry({Text(u8"山田"), Text(longCell)})}))})));

    ASSERT_TRUE(support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    // The log lies in a folder with a Japanese name, which the warning names.
    const std::string folder = support::ScratchDir("utf8-host") + u8"\\ログ";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    ImportResult r = Import(file, view);
    SetCurrentDirectoryA(previous);

    ASSERT_EQ(TESSIK_OK, r.make) << "the Japanese file and view names";
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ((std::vector<std::string>{u8"'名前", u8"'説明"}), r.table.Row(1));
    EXPECT_EQ(u8"'山田", r.table.At(2, 1).value_or(""));
    const std::string cut = r.table.At(2, 2).value_or("");
    EXPECT_EQ("'" + longCell.substr(0, 510), cut) << "170 whole characters within 512 bytes";
    EXPECT_TRUE(EndsOnWholeUtf8Character(cut));
    ASSERT_EQ(1u, boxes->Boxes().size()) << "the long-cell warning";
    const MessageBoxCatcher::Box& box = boxes->Boxes()[0];
    EXPECT_EQ(kLongCellWarningCaption, box.wideCaption);
    EXPECT_EQ(LongCellWarningText(support::AnsiToWide(folder + "\\Corvane.txt")), box.wideText);
    EXPECT_EQ(u8"Ploxa Tambyデータ機能", box.caption) << "read as UTF-8";
}

class Utf8HostBrowse : public browsetest::BrowseFixture {
protected:
    void SetUp() override
    {
        // Imported, so that Corvane.dll is loaded when the fixture looks for it.
        volatile GetDBInfoFromDesktopProc browse = GetDBInfoFromDesktop;
        ASSERT_NE(nullptr, browse);
        BrowseFixture::SetUp();
    }
};

TEST_F(Utf8HostBrowse, ThePickedFileComesBackWhole)
{
    using namespace browsetest;
    const std::string kFile = u8"日本\\データ.tdb";
    InstallWorkspace({{u8"個人"}}, {{0, u8"売上", "srv05", kFile}});
    struct Case {
        unsigned long fileLength;
        std::string expected;  // then zeros up to the length
    } cases[] = {
        {260, kFile},
        {5, u8"日"},             // 4 bytes may be kept: "日" and 1 of "本"'s 3
        {8, u8"日本\\"},         // 7 bytes: both, then the backslash
        {6, u8"日"},             // 5 bytes: "日" and 2 of "本"'s 3
        {4, u8"日"},             // exactly one character in 3 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileLength);
        support::DialogDriver driver(DialogCaption());
        driver.Then([](HWND dialog) {
            HTREEITEM item = support::FindTreeItem(Tree(dialog), {u8"個人", u8"売上"});
            EXPECT_NE(nullptr, item) << "the Japanese page and title in the tree";
            support::SelectTreeItem(Tree(dialog), item);
        });
        driver.Then([](HWND dialog) { support::ClickButton(dialog, IDOK); });
        HostBuffers buffers;
        buffers.fileLength = c.fileLength;
        EXPECT_EQ(1, Browse(driver, buffers));
        EXPECT_EQ(2u, driver.stepsRun) << "the dialog, found by its caption";
        EXPECT_EQ(Written("srv05", 260), buffers.server);
        EXPECT_EQ(Written(c.expected, c.fileLength), buffers.file);
    }
}
