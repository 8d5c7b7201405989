// The checked browse. Each buffer lies in a larger block filled with a guard byte, so
// that any byte written past the effective length shows.
#include "browsecheck.h"

#include <cstring>

#include "calltrace.h"
#include "fixtures.h"
#include "tambylib/writer/tambywriter.h"
#include "tests/support/dialog.h"
#include "tests/support/fixture.h"
#include "tests/support/scratch.h"
#include "texts.h"

namespace robust {

namespace {

// Makes one call of GetDBInfoFromDesktop with its dialog pressed by a driver, and measures what
// the call leaves behind. Start must succeed before Run is used: it finds or loads Corvane,
// watches the blocks of both libraries and makes a first browse that is not counted. Run reads the
// counters before and after the call, has Written judge the two buffers, and puts its findings in
// the caller's report. The texts and the result go back in a BrowseOutcome, for the caller to
// compare with what it expects.
const char kGuard = '#';
// Leaves at least 340 guard bytes after the longest effective length, 260.
const size_t kBufferRoom = 600;
const unsigned long kMaxLength = 260;
const unsigned long kLongLength = 255;  // what a length above 260 is taken as
const int kOk = IDOK;
const int kCancel = IDCANCEL;

// Has to match the export's parameters and calling convention, as GetProcAddress gives an untyped
// address.
typedef int(WINAPI* BrowseProc)(char*, unsigned long, char*, unsigned long);

// The step goes down, not up: 260 stays 260, but 261 becomes 255.
unsigned long Effective(unsigned long length)
{
    return length > kMaxLength ? kLongLength : length;
}

// What the library left in a buffer of the given length: "" when nothing was written;
// a problem when a byte past the effective length changed or the text is unsound.
std::string Written(const std::string& room, unsigned long length, const char* which, Report& report)
{
    unsigned long effective = Effective(length);
    // For a length of 300 the effective length is 255, so bytes 255 to 599 must still be guards.
    // The first changed one ends the check with a single problem.
    for (size_t i = effective; i < room.size(); ++i) {
        if (room[i] != kGuard) {
            report.Problem(std::string(which) + " buffer written past its " + std::to_string(effective) + " bytes");
            return std::string();
        }
    }
    // An untouched first byte counts as nothing written, so a text used in these tests must not
    // begin with the guard character.
    if (effective == 0 || room[0] == kGuard)
        return std::string();
    size_t end = room.find('\0');
    if (end == std::string::npos || end >= effective) {
        report.Problem(std::string(which) + " buffer holds no terminated text");
        return std::string();
    }
    // The whole rest must be zeros, not just the terminator: "srv01" in 9 bytes needs them at 5 to
    // 8.
    for (size_t i = end; i < effective; ++i) {
        if (room[i] != '\0')
            report.Problem(std::string(which) + " buffer is not zero after its text");
    }
    if (EndsInHalfCharacter(room.data(), end))
        report.Problem(std::string(which) + " buffer ends in half a character");
    return room.substr(0, end);
}

}  // namespace

std::string BrowseCaption()
{
    return support::Utf8ToAnsi(u8"Tambyﾃﾞｰﾀﾍﾞｰｽを開く");
}

bool BrowseChecker::Start(HMODULE clientLibrary, const std::string& workspaceFile)
{
    // Loaded as a host loads it, from beside the program, and kept for the process.
    corvane = GetModuleHandleA("Corvane.dll");
    // A second checker in the same process finds the module already loaded and takes no further
    // reference to it.
    if (!corvane)
        corvane = LoadLibraryA((support::ExeDir() + "\\Corvane.dll").c_str());
    client.Use(clientLibrary);
    TAMBY_DIAGNOSTICS probe;
    if (!corvane || !client.Read(&probe) || !ModuleBlocks::Watch(corvane) || !ModuleBlocks::Watch(clientLibrary))
        return false;
    // Many pages and a wide name (the tree scrolls both ways) and, selected first, a
    // database without a file.
    tambywriter::Workspace warmUpWorkspace = WorkspaceFixture(8, true);
    warmUpWorkspace.pages[0].name = std::string(32, 'W');
    warmUpWorkspace.databases[0].title = "A" + std::string(31, 'W');  // sorted first on its page
    warmUpWorkspace.databases[0].file.clear();
    tambywriter::Error error;
    if (!tambywriter::WriteWorkspace(workspaceFile, warmUpWorkspace, &error))
        return false;
    Report warmUp(false);
    // Exactly one message box shows that the database without a file was chosen. Other findings of
    // this browse go to a local report and are dropped.
    return Run(HostBuffers(), warmUp).boxes == 1;
}

BrowseOutcome BrowseChecker::Run(const HostBuffers& buffers, Report& report, DWORD failCall)
{
    BrowseOutcome outcome;
    auto browse = reinterpret_cast<BrowseProc>(reinterpret_cast<void*>(GetProcAddress(corvane, "GetDBInfoFromDesktop")));
    if (!browse) {
        report.Problem("GetDBInfoFromDesktop is not exported");
        return outcome;
    }
    // The client's counters, Corvane's blocks and the window resources are read here and again
    // after the call; the checks below compare the pairs.
    TAMBY_DIAGNOSTICS before;
    client.Read(&before);
    size_t blocks = ModuleBlocks::Live(corvane);
    ProcessResources resources = TakeResources(false);

    std::string server(kBufferRoom, kGuard), file(kBufferRoom, kGuard);
    support::DialogDriver driver(BrowseCaption());
    // The second step is for a dialog that stays open after OK, as it does following the location
    // message.
    driver.Then([](HWND dialog) { support::ClickButton(dialog, kOk); });
    driver.Then([](HWND dialog) { support::ClickButton(dialog, kCancel); });
    // The call blocks while its dialog is up, so it is made inside the driver, which presses the
    // buttons meanwhile.
    driver.Run([&] {
        outcome.result = browse(buffers.nullServer ? nullptr : &server[0], buffers.serverLength,
                                buffers.nullFile ? nullptr : &file[0], buffers.fileLength);
    });
    outcome.sawDialog = driver.sawDialog;
    outcome.boxes = driver.boxes.size();

    bool refused = buffers.nullServer || buffers.nullFile || buffers.serverLength == 0 || buffers.fileLength == 0;
    // Any call that is not refused must give 1, even when the dialog ended with Cancel.
    if (outcome.result != (refused ? 0 : 1))
        report.Problem("GetDBInfoFromDesktop gave " + std::to_string(outcome.result));
    if (refused && outcome.sawDialog)
        report.Problem("a refused call showed the dialog");
    if (driver.timedOut || !support::ThreadDialogs().empty())
        report.Problem("the dialog stayed open");
    // A null buffer was never handed over, so a length of 0 demands that its whole block is still
    // guards.
    outcome.server = Written(server, buffers.nullServer ? 0 : buffers.serverLength, "server", report);
    outcome.file = Written(file, buffers.nullFile ? 0 : buffers.fileLength, "file", report);

    TAMBY_DIAGNOSTICS after;
    client.Read(&after);
    std::string growth = HeldGrowth(before, after);
    bool explained = RefusedReleaseKept(failCall, before, after);
    // Growth is excused when the injected fault hit a release, because the object then stays held
    // through no doing of Corvane's.
    if (!growth.empty() && !explained)
        report.Leak("the client library holds " + growth + " after the browse");
    std::string misuse = RefusedBeyondFault(failCall, before, after);
    if (!misuse.empty())
        report.Refused(misuse + " in the browse");
    size_t left = ModuleBlocks::Live(corvane);
    // Fewer blocks are reported as well; the cast turns the wrapped difference back into a
    // negative number, such as -3.
    if (left != blocks)
        report.Leak("Corvane keeps " + std::to_string(static_cast<long>(left - blocks)) + " more blocks");
    ProcessResources now = TakeResources(false);
    // A negative count means that counting failed, and comparing two such values would prove
    // nothing.
    if (resources.gdiObjects < 0)
        report.Problem("GDI objects cannot be counted in this process");
    else if (now.gdiObjects != resources.gdiObjects || now.windows != resources.windows)
        report.Leak("GDI objects or windows: " + ResourcesText(resources) + " before, " + ResourcesText(now) +
                    " after");
    report.Outcome("browse " + std::to_string(outcome.result) + (outcome.file.empty() ? "" : ", chosen") +
                   (outcome.boxes ? ", location message" : ""));
    return outcome;
}

}  // namespace robust
