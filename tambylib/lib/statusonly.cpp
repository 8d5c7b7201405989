// The four names that Corvane binds and never calls, each answering with a status
// alone (OSLoadString with the text of one); their other arguments go unread.
#include <cstring>

#include "callerpointer.h"
#include "exportcall.h"
#include "runtime.h"

using namespace tamby;

STATUS WINAPI NSGetServerList(const char* /*port*/, MEMHANDLE* list)
{
    return Export([&]() -> STATUS {
        if (list && CallerWritesOut(list))
            *list = 0;
        return TAMBY_ERR_NOT_SUPPORTED;
    });
}

STATUS WINAPI TBXSearch(DBHANDLE /*db*/, const char* /*formula*/, void* /*callback*/, void* /*context*/)
{
    return Export([&]() -> STATUS { return TAMBY_ERR_NOT_SUPPORTED; });
}

STATUS WINAPI TBXGetSummaryValue(const void* /*table*/, const char* /*name*/, char* out, WORD size)
{
    return Export([&]() -> STATUS {
        if (out && size > 0 && CallerWrites(out, size))
            out[0] = 0;
        return TAMBY_ERR_NOT_SUPPORTED;
    });
}

WORD WINAPI OSLoadString(HMODULE /*module*/, STATUS status, char* out, WORD size)
{
    return Export<WORD>(0, [&]() -> WORD {
        if (!out || size == 0 || !CallerWrites(out, size))
            return 0;
        static const struct {
            STATUS status;
            const char* text;
        } kTexts[] = {
            {TAMBY_OK, "No error"},
            {TAMBY_ERR_FILE_NOT_FOUND, "File not found"},
            {TAMBY_ERR_NOT_INITIALIZED, "The client run time is not started"},
            {TAMBY_ERR_BAD_PARAM, "Invalid argument"},
            {TAMBY_ERR_BAD_HANDLE, "Invalid handle"},
            {TAMBY_ERR_NO_MEMORY, "Out of memory"},
            {TAMBY_ERR_CORRUPT, "The database file is damaged"},
            {TAMBY_ERR_NOT_FOUND, "Not found"},
            {TAMBY_ERR_RANGE, "Out of range"},
            {TAMBY_ERR_LOCKED, "The block is locked"},
            {TAMBY_ERR_NOT_LOCKED, "The block is not locked"},
            {TAMBY_ERR_UNKNOWN_SERVER, "Unknown server"},
            {TAMBY_ERR_PATH_TOO_LONG, "Path too long"},
            {TAMBY_ERR_BUFFER_TOO_SMALL, "Buffer too small"},
            {TAMBY_ERR_NOT_SUPPORTED, "Not supported"},
            {TAMBY_ERR_FILE_IO, "File read error"},
            {TAMBY_ERR_INJECTED, "Injected fault"},
            {TAMBY_ERR_DAMAGED, "The block's guard bytes were overwritten"},
        };
        out[0] = 0;
        for (const auto& entry : kTexts) {
            if (entry.status != status)
                continue;
            size_t length = strlen(entry.text);
            if (length + 1 > size)
                return 0;
            memcpy(out, entry.text, length + 1);
            return static_cast<WORD>(length);
        }
        return 0;
    });
}
