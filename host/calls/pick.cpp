// The browser writes at most the buffer lengths; the texts are still read only up to
// the end of the buffers.
#include <cstring>

#include "pick.h"
#include "host/hostlimits.h"
#include "host/text.h"

namespace host {

namespace {

// Buffers handed to GetDBInfoFromDesktop: the largest length the browser uses unchanged.
constexpr unsigned kPickBufferSize = 260;

}  // namespace

PickResult PickDatabase(const BrowserLibrary& library, Choice* choice, std::wstring* error)
{
    char server[kPickBufferSize] = {};
    char file[kPickBufferSize] = {};
    int result = library.getDBInfoFromDesktop(server, kPickBufferSize, file, kPickBufferSize);
    if (result != 1) {
        *error = L"the browser could not be set up (GetDBInfoFromDesktop returned " + std::to_wstring(result) + L")";
        return PickResult::Failed;
    }
    choice->server.assign(server, strnlen(server, kPickBufferSize));
    choice->file.assign(file, strnlen(file, kPickBufferSize));
    return choice->file.empty() ? PickResult::Cancelled : PickResult::Chosen;
}

std::wstring DescribeChoice(const Choice& choice)
{
    std::wstring server = choice.server.empty() ? L"(none: a local database)" : AnsiToWide(choice.server);
    return L"server: " + server + L"\nfile:   " + AnsiToWide(choice.file) + L"\n";
}

}  // namespace host
