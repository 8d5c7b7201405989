// Mutated workspace objects read by desktop objects, one per case as one browse makes
// it. What the reader must give is worked out from the mutated bytes alone (the header
// and the page index of each entry): the result, how many page records and how many
// database nodes; the texts handed to the nodes must fit their buffers and never end
// in half a character; nothing may stay allocated or held.
#include <windows.h>

#include <cstring>

#include "campaigns.h"
#include "corvane/browser/databasenode.h"
#include "corvane/browser/desktoppage.h"
#include "corvane/client/desktop.h"
#include "corvane/foundation/services.h"
#include "fixtures.h"
#include "mutator.h"
#include "tambylib/format/tambyformat.h"
#include "tests/support/diagnostics.h"
#include "tests/support/scratch.h"
#include "texts.h"
#include "watch.h"

namespace robust {

namespace {

namespace tf = tambyfmt;

// Runs mutated workspace objects through a new desktop each and compares the outcome with a
// prediction. Expect computes result, page count and node count from the bytes alone, without
// calling the reader, while Inspect walks the desktop afterwards and counts what is there. The
// campaign writes the file, takes a baseline of held handles and live blocks, reads, inspects,
// destroys the desktop and only then compares the counters. Any difference goes to the report, and
// the run continues with the next case.
struct Expected {
    int result = 1;
    int pages = 0;
    int nodes = 0;
};

// What desktopRead must make of an object of these bytes.
Expected Expect(const std::string& object)
{
    Expected e;
    if (object.size() < tf::kWsMinimumSize)
        return e;  // the header cannot be read: an empty workspace
    unsigned version = Word(object, tf::kWsVersion);
    // These checks come before any page is counted, so a wrong signature or a version such as 10
    // gives 0 with no pages and no nodes.
    if (Word(object, tf::kWsSignature) != tf::kWorkspaceSignature || version < 7 || version > 9) {
        e.result = 0;
        return e;
    }
    size_t pageCount = Word(object, tf::kWsPageCount);
    size_t slots = pageCount < DESKTOP_MAX_PAGES ? pageCount : DESKTOP_MAX_PAGES;
    // The page records count all together or not at all. If they do not fit, that alone does not
    // fail the read: with a database count of 0 the result stays 1 with no pages.
    if (tf::kWsPagesAt + tf::kWsPageSize * slots <= object.size())
        e.pages = static_cast<int>(slots);
    size_t entrySize = version == 7 ? tf::kWs7EntrySize : tf::kWsEntrySize;
    // Uses the stored page count, not the capped slots. With DESKTOP_MAX_PAGES + 5 pages, the last
    // five records get no slot, but the database entries still begin after them.
    size_t at = tf::kWsPagesAt + tf::kWsPageSize * pageCount;
    for (size_t left = Word(object, tf::kWsDatabaseCount); left > 0;) {
        size_t n = left < DESKTOP_CHUNK_ENTRIES ? left : DESKTOP_CHUNK_ENTRIES;
        // Entries are read in chunks, and one that does not fit whole fails the read. Nodes of
        // earlier chunks stay counted: with DESKTOP_CHUNK_ENTRIES + 1 entries and the last one cut
        // off, the result is 0 but the first chunk's nodes remain.
        if (at + n * entrySize > object.size()) {
            e.result = 0;
            return e;
        }
        // An entry for a page that was not kept is skipped without failing the read: with 3 pages,
        // index 2 makes a node and index 3 does not. The cast to unsigned char matters, because a
        // byte of 0xFF as a signed char would be -1 and pass the comparison.
        for (size_t k = 0; k < n; ++k)
            e.nodes += static_cast<unsigned char>(object[at + k * entrySize + tf::kWsEntryPage]) < e.pages ? 1 : 0;
        at += n * entrySize;
        left -= n;
    }
    return e;
}

// A text handed to a node: at most most bytes, and no lead byte without its trail.
bool SoundText(const char* text, size_t most)
{
    if (!text)
        return true;
    // Looks at one byte more than allowed and no further, so an unterminated text is caught
    // without running on through memory. With most at 4, a result of 5 means no terminator was
    // found in the first 5 bytes.
    size_t length = strnlen(text, most + 1);
    return length <= most && !EndsInHalfCharacter(text, length);
}

// Holds only numbers and a pointer to a string literal, so filling it allocates nothing that would
// disturb the block count around the read. A later finding replaces an earlier one in bad.
struct Seen {
    int pages = 0;
    int nodes = 0;
    const char* bad = nullptr;
};

Seen Inspect(desktop* d)
{
    Seen seen;
    if (d->desktopGetPage(-1) || d->desktopGetPage(DESKTOP_MAX_PAGES) || d->desktopGetPageDatabases(DESKTOP_MAX_PAGES))
        seen.bad = "a page outside the 20 slots";
    for (int slot = 0; slot < DESKTOP_MAX_PAGES; ++slot) {
        desktoppage* page = d->desktopGetPage(slot);
        if (!page)
            continue;
        // seen.pages is also the slot the next page must have. With pages in slots 0 and 2, the
        // count is 1 when slot 2 is reached, which reveals the gap.
        if (slot != seen.pages)
            seen.bad = "page records are not in the first slots";
        ++seen.pages;
        if (!SoundText(page->node.GetTitle(), PAGE_TITLE_SIZE - 1))
            seen.bad = "a page title does not fit its buffer whole";
        nodelist* list = d->desktopGetPageDatabases(slot);
        for (desktopnode* node = list ? list->First() : nullptr; node; node = list->Next()) {
            ++seen.nodes;
            if (!SoundText(node->GetTitle(), DATABASE_TITLE_SIZE - 1) || !SoundText(node->GetServer(), PATH_PART_SIZE - 1) ||
                !SoundText(node->GetFile(), PATH_PART_SIZE - 1) || strnlen(node->GetPath(), PATH_BUFFER_SIZE) >= ABBREVIATED_PATH_SIZE)
                seen.bad = "a database node's text does not fit its buffer whole";
        }
    }
    return seen;
}

}  // namespace

void WorkspaceCampaign(const support::TestClient& client, HMODULE clientLibrary, const Campaign& run, Report& report)
{
    res* resources = nullptr;
    HMODULE self = GetModuleHandleA(nullptr);
    if (!servicesGetServicesRes(&resources) || !ModuleBlocks::Watch(self)) {
        report.Problem("no service resource, or this program's blocks cannot be counted");
        return;
    }
    ClientWatch held(clientLibrary);
    const std::string file = client.dataDir + "\\desktop.dsk";
    for (uint32_t i = 0; i < run.cases; ++i) {
        std::string name;
        std::string object = MutatedWorkspace(run, i, &name);
        report.Case(name);
        tambywriter::Error error;
        if (!tambywriter::WriteDatabase(file, WorkspaceFile(object), &error)) {
            report.Problem("the workspace file cannot be written: " + error.message);
            continue;
        }
        Expected expected = Expect(object);
        TAMBY_DIAGNOSTICS before;
        held.Read(&before);
        size_t blocks = ModuleBlocks::Live(self);
        desktop* d = new desktop;
        int result = -1;
        Seen seen;
        if (d && d->desktopInitialize(resources) && d->desktopPrepare()) {
            result = d->desktopRead();
            seen = Inspect(d);
        }
        if (d) {
            d->desktopTerminate();
            baseDelete(d);
        }
        size_t left = ModuleBlocks::Live(self) - blocks;
        TAMBY_DIAGNOSTICS after;
        held.Read(&after);
        report.Outcome("read " + std::to_string(result) + (seen.pages ? " with pages" : "") +
                       (seen.nodes ? " and databases" : ""));
        if (result != expected.result || seen.pages != expected.pages || seen.nodes != expected.nodes)
            report.Problem("desktopRead gave " + std::to_string(result) + " with " + std::to_string(seen.pages) +
                           " pages and " + std::to_string(seen.nodes) + " databases, not " +
                           std::to_string(expected.result) + " with " + std::to_string(expected.pages) + " and " +
                           std::to_string(expected.nodes));
        if (seen.bad)
            report.Problem(seen.bad);
        if (left != 0)
            report.Leak(std::to_string(left) + " blocks of the workspace reader are not freed");
        std::string growth = HeldGrowth(before, after);
        if (!growth.empty())
            report.Leak("the client library holds " + growth);
        std::string refused = support::RefusedCalls(after, before);
        if (!refused.empty())
            report.Refused(refused);
    }
}

}  // namespace robust
