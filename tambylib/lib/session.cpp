// Starting and ending the run time, and the settings it hands out.
#include <cstring>

#include "callerpointer.h"
#include "exportcall.h"
#include "runtime.h"
#include "settings.h"
#include "textcopy.h"

using namespace tamby;

// Exports the start and end of the run time and two lookups in its settings. Each export first
// builds a Call, which holds the lock until the return and may already carry a failure. TambyInit
// raises the count only after that check, so a failed start needs no TambyTerm.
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
    return Export<BOOL>(FALSE, [&]() -> BOOL {
        size_t length = 0;
        if (!name || !buffer || !CallerWrites(buffer, size) || !CallerText(name, 256, &length))
            return FALSE;
        std::wstring wideName, value;
        if (length == 0 || length == 256 || !Utf8ToWide(name, length, &wideName) ||
            !ReadSetting(CurrentSettings(), L"Tamby", wideName, &value)) {
            if (size > 0)
                buffer[0] = 0;
            return FALSE;
        }
        std::string text = WideToUtf8(value);
        return CopyTerminated(text, buffer, size) && !text.empty();
    });
}

WORD WINAPI OSGetDataDirectory(char* buffer)
{
    return Export<WORD>(0, [&]() -> WORD {
        if (!buffer || !CallerWrites(buffer, TAMBY_MAXENV))
            return 0;
        const std::string& directory = CurrentSettings().dataDirUtf8;
        return CopyTerminated(directory, buffer, TAMBY_MAXENV) && !directory.empty()
                   ? static_cast<WORD>(directory.size())
                   : 0;
    });
}
