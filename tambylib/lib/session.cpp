// Starting and ending the run time, and the settings it hands out.
#include <cstring>

#include "runtime.h"
#include "settings.h"

using namespace tamby;

namespace {

// text and its terminator into buffer of size bytes; false when it does not fit.
BOOL CopyText(const std::string& text, char* buffer, size_t size)
{
    if (text.empty() || text.size() + 1 > size) {
        if (size > 0)
            buffer[0] = 0;
        return FALSE;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return TRUE;
}

}  // namespace

STATUS WINAPI TambyInit(void)
{
    Call call(Call::kStartsRunTime);
    if (call.Failed())
        return call.Status();
    Started();
    return TAMBY_OK;
}

STATUS WINAPI TambyTerm(void)
{
    Call call(Call::kEndsRunTime);
    if (call.Failed())
        return call.Status();
    // What callers still hold stays, so that TambyDiagnostics can show it.
    return Stopped() ? TAMBY_OK : TAMBY_ERR_NOT_INITIALIZED;
}

BOOL WINAPI OSGetEnvironmentString(const char* name, char* buffer, WORD size)
{
    Call call;
    if (call.Failed() || !name || !buffer)
        return FALSE;
    std::wstring wideName, value;
    size_t length = strnlen(name, 256);
    if (length == 0 || length == 256 || !Utf8ToWide(name, length, &wideName) ||
        !ReadSetting(CurrentSettings(), L"Tamby", wideName, &value)) {
        if (size > 0)
            buffer[0] = 0;
        return FALSE;
    }
    return CopyText(WideToUtf8(value), buffer, size);
}

WORD WINAPI OSGetDataDirectory(char* buffer)
{
    Call call;
    if (call.Failed() || !buffer)
        return 0;
    const std::string& directory = CurrentSettings().dataDirUtf8;
    return CopyText(directory, buffer, TAMBY_MAXENV) ? static_cast<WORD>(directory.size()) : 0;
}
