// The browse dialog fixture: client installation, workspace file, host call, checks.
#include "browsefixture.h"

#include "corvane/client/tambyapi.h"
#include "diagnostics.h"
#include "fixture.h"

namespace browsetest {

// Sets up a client for the browse dialog, calls the exported function and checks what it leaves
// behind. SetUp registers a single client and keeps its library loaded; a test then installs a
// workspace, fills a HostBuffers and passes it to Browse with a dialog driver. Browse makes the
// call under the driver and afterwards looks for remaining dialogs and held handles. Written and
// Unwritten give the buffer contents to compare with.
std::string Ansi(const std::string& utf8)
{
    return support::Utf8ToAnsi(utf8);
}

std::string DialogCaption()
{
    return Ansi(u8"Tambyﾃﾞｰﾀﾍﾞｰｽを開く");
}

// Written("abc", 5) is abc, two zeros and 295 filler characters. Written("abcdef", 4) is abcd
// followed directly by filler, without a terminator. The result has kBufferSize bytes in both
// cases, so it compares with a whole buffer.
std::string Written(const std::string& text, size_t written)
{
    std::string bytes = text.substr(0, written);
    bytes.resize(written, '\0');
    bytes.resize(kBufferSize, kUnwritten);
    return bytes;
}

std::string Unwritten()
{
    return std::string(kBufferSize, kUnwritten);
}

HWND Tree(HWND dialog)
{
    return GetDlgItem(dialog, kTreeId);
}

std::vector<std::string> Texts(const std::vector<support::TreeItem>& items)
{
    std::vector<std::string> texts;
    for (const support::TreeItem& item : items)
        texts.push_back(item.text);
    return texts;
}

void BrowseFixture::SetUp()
{
    // Clears registrations an earlier test may have left, so that the client made here is the only
    // one to be found.
    support::UnregisterClients();
    ASSERT_TRUE(support::CreateClient(&client, "browse"));
    ASSERT_TRUE(support::RegisterClient(client));
    support::UseClientSettings(client);
    heldClient = LoadLibraryA((client.dir + "\\TAMBYLIB.dll").c_str());
    ASSERT_NE(nullptr, heldClient);
    // Corvane must already be loaded in the process. GetModuleHandleA adds no reference, which is
    // why TearDown frees only the client library.
    corvane = GetModuleHandleA("Corvane.dll");
    ASSERT_NE(nullptr, corvane);
}

void BrowseFixture::TearDown()
{
    support::UnregisterClients();
    if (heldClient)
        FreeLibrary(heldClient);
}

void BrowseFixture::InstallWorkspace(const std::vector<Page>& pages, const std::vector<Database>& databases)
{
    std::string json = "{\"kind\": \"workspace\", \"version\": 8, \"pages\": [";
    for (size_t i = 0; i < pages.size(); ++i) {
        json += i ? ", " : "";
        // The named key is written only when it is false; a page without it counts on the
        // builder's default.
        json += "{\"name\": " + support::JsonText(pages[i].name) + (pages[i].named ? "" : ", \"named\": false") + "}";
    }
    json += "], \"databases\": [";
    for (size_t i = 0; i < databases.size(); ++i) {
        const Database& d = databases[i];
        json += i ? ", " : "";
        json += "{\"page\": " + std::to_string(d.page) + ", \"title\": " + support::JsonText(d.title) +
                ", \"server\": " + support::JsonText(d.server) + ", \"file\": " + support::JsonText(d.file) + "}";
    }
    json += "]}";
    std::string message;
    // A failed ASSERT leaves only this method, not the test that called it; the test is marked
    // failed but runs on.
    ASSERT_TRUE(support::BuildDatabase(client.dataDir + "\\desktop.dsk", json, &message)) << message;
}

void BrowseFixture::UninstallClient()
{
    support::UnregisterClients();
}

int BrowseFixture::Browse(support::DialogDriver& driver, HostBuffers& buffers)
{
    // Found by name, as the host finds it.
    auto call = reinterpret_cast<int(WINAPI*)(char*, unsigned long, char*, unsigned long)>(
        reinterpret_cast<void*>(GetProcAddress(corvane, "GetDBInfoFromDesktop")));
    if (!call) {
        ADD_FAILURE() << "GetDBInfoFromDesktop is not exported";
        // Returned without starting the driver, so the script does not wait for a dialog that
        // cannot appear.
        return -1;
    }
    int result = -1;
    // The call runs inside the driver because it does not return until its dialog is closed, and
    // the script has to close it.
    driver.Run([&] {
        // The library writes straight into the strings. By default it is told 260 bytes while they
        // hold 300, so a write past the stated length lands in the last 40 filler characters and
        // shows up in a comparison.
        result = call(buffers.nullServer ? nullptr : &buffers.server[0], buffers.serverLength,
                      buffers.nullFile ? nullptr : &buffers.file[0], buffers.fileLength);
    });
    EXPECT_FALSE(driver.timedOut) << "the dialog stayed open after the script";
    EXPECT_TRUE(support::ThreadDialogs().empty()) << "a dialog window remains";
    EXPECT_TRUE(NothingHeld());
    return result;
}

::testing::AssertionResult BrowseFixture::NothingHeld() const
{
    return support::ClientHoldsNothing(heldClient);
}

}  // namespace browsetest
