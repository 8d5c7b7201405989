// Fixture of the browse dialog tests: an installed client with a workspace built from a
// small table of pages and databases, the host's two buffers, and a call of
// GetDBInfoFromDesktop found by name as a host finds it, checked afterwards for
// anything left open (client library handles, dialog windows).
#ifndef TESTS_SUPPORT_BROWSEFIXTURE_H
#define TESTS_SUPPORT_BROWSEFIXTURE_H

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client.h"
#include "dialog.h"

namespace browsetest {

const int kTreeId = 800;
// Bytes of the host's buffers that the library never wrote.
const char kUnwritten = '#';
const size_t kBufferSize = 300;
// Image list positions of bitmaps 900, 901 and 902.
const int kClosedImage = 0;
const int kOpenImage = 1;
const int kDatabaseImage = 2;

// Workspace content, texts in UTF-8.
struct Page {
    std::string name;
    bool named = true;
};
struct Database {
    int page;
    std::string title;
    std::string server;
    std::string file;
};

std::string Ansi(const std::string& utf8);
// The dialog's caption in the ANSI code page.
std::string DialogCaption();

// What the library should have left in a buffer: text cut to written bytes, zeros up
// to written, then the unwritten filler.
std::string Written(const std::string& text, size_t written);
std::string Unwritten();

struct HostBuffers {
    std::string server = Unwritten();
    std::string file = Unwritten();
    unsigned long serverLength = 260;
    unsigned long fileLength = 260;
    bool nullServer = false;
    bool nullFile = false;
};

HWND Tree(HWND dialog);
// The texts of the items at the top level, or of the children of parent.
std::vector<std::string> Texts(const std::vector<support::TreeItem>& items);

class BrowseFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // desktop.dsk in the client's data folder.
    void InstallWorkspace(const std::vector<Page>& pages, const std::vector<Database>& databases);
    // Removes the client's registration: Corvane then finds no client.
    void UninstallClient();
    // GetDBInfoFromDesktop with the driver active; then no dialog window may remain and
    // the client library may hold nothing.
    int Browse(support::DialogDriver& driver, HostBuffers& buffers);
    ::testing::AssertionResult NothingHeld() const;

    support::TestClient client;
    HMODULE heldClient = nullptr;  // keeps the client library's counters alive
    HMODULE corvane = nullptr;
};

// The suite name of the browse dialog tests.
using CorvaneBrowserDialog = BrowseFixture;

}  // namespace browsetest

#endif
