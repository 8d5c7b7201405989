// TambyInit, the composed path translated to the client's character set, TBXDbOpen and
// TBXDbClose, TambyTerm: each bound by name from the client library the import used.
#include "host/calls/openstatus.h"

#include "corvane/client/tambyapi.h"
#include "host/hostlimits.h"

namespace host {

namespace {

std::wstring Status(STATUS status)
{
    wchar_t text[16];
    wsprintfW(text, L"0x%04X", status);
    return text;
}

std::wstring Explain(STATUS status)
{
    switch (status) {
    case TAMBY_OK:
        return L"the client opens it now, so it may have been busy or changed meanwhile";
    case TAMBY_ERR_FILE_NOT_FOUND:
        return L"there is no such file (a local file lies in the client's data folder, a server's file in the "
               L"folder that tamby.ini lists for the server)";
    case TAMBY_ERR_UNKNOWN_SERVER:
        return L"the server is not listed in the client's tamby.ini (section [Servers])";
    case TAMBY_ERR_CORRUPT:
        return L"the file is there but damaged, or is not a database of the client (status " + Status(status) + L")";
    case TAMBY_ERR_FILE_IO:
        return L"the file is there but cannot be read (status " + Status(status) + L")";
    case TAMBY_ERR_PATH_TOO_LONG:
        return L"the server and file names together are too long for the client";
    default:
        return L"the client refused to open it with status " + Status(status);
    }
}

}  // namespace

std::wstring WhyDatabaseCannotOpen(const Module& client, const std::string& server, const std::string& file)
{
    std::wstring error;
    TambyInitProc init = nullptr;
    TambyTermProc term = nullptr;
    OSPathNetConstructProc construct = nullptr;
    OSTranslateProc translate = nullptr;
    TBXDbOpenProc open = nullptr;
    TBXDbCloseProc close = nullptr;
    if (!client.Bind("TambyInit", &init, &error) || !client.Bind("TambyTerm", &term, &error) ||
        !client.Bind("OSPathNetConstruct", &construct, &error) || !client.Bind("OSTranslate", &translate, &error) ||
        !client.Bind("TBXDbOpen", &open, &error) || !client.Bind("TBXDbClose", &close, &error))
        return L"the reason is not known: " + error;
    if (init() != TAMBY_OK)
        return L"the client library does not start";
    // Composed in the host's character set, then translated, as the import does it.
    char composed[kMaxNameBytes + 1] = {};
    char path[3 * kMaxNameBytes + 1] = {};
    STATUS status = construct(nullptr, server.c_str(), file.c_str(), composed);
    if (status == TAMBY_OK) {
        composed[kMaxNameBytes] = '\0';
        WORD length = static_cast<WORD>(lstrlenA(composed));
        WORD written = length ? translate(TAMBY_TRANSLATE_TO_CLIENT, composed, length, path, sizeof path - 1) : 0;
        path[written < sizeof path ? written : sizeof path - 1] = '\0';
        DBHANDLE db = 0;
        status = open(path, &db);
        if (status == TAMBY_OK && db)
            close(db);
    }
    term();
    return Explain(status);
}

}  // namespace host
