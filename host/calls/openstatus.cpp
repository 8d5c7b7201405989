// TambyInit, the composed path translated to the client's character set, TBXDbOpen and
// TBXDbClose, TambyTerm: each bound by name from the client library the import used.
#include "openstatus.h"

#include "clientcalls.h"
#include "host/hostlimits.h"

namespace host {

using namespace client;

namespace {

std::wstring StatusText(Status status)
{
    wchar_t text[16];
    wsprintfW(text, L"0x%04X", status);
    return text;
}

std::wstring Explain(Status status)
{
    switch (status) {
    case kOk:
        return L"the client opens it now, so it may have been busy or changed meanwhile";
    case kFileNotFound:
        return L"there is no such file (a local file lies in the client's data folder, a server's file in the "
               L"folder that tamby.ini lists for the server)";
    case kUnknownServer:
        return L"the server is not listed in the client's tamby.ini (section [Servers])";
    case kCorrupt:
        return L"the file is there but damaged, or is not a database of the client (status " + StatusText(status) +
               L")";
    case kFileIo:
        return L"the file is there but cannot be read (status " + StatusText(status) + L")";
    case kPathTooLong:
        return L"the server and file names together are too long for the client";
    default:
        return L"the client refused to open it with status " + StatusText(status);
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
    if (init() != kOk)
        return L"the client library does not start";
    // Composed in the host's character set, then translated, as the import does it.
    char composed[kMaxNameBytes + 1] = {};
    char path[3 * kMaxNameBytes + 1] = {};
    Status status = construct(nullptr, server.c_str(), file.c_str(), composed);
    if (status == kOk) {
        composed[kMaxNameBytes] = '\0';
        WORD length = static_cast<WORD>(lstrlenA(composed));
        WORD written = length ? translate(kTranslateToClient, composed, length, path, sizeof path - 1) : 0;
        path[written < sizeof path ? written : sizeof path - 1] = '\0';
        DatabaseHandle db = 0;
        status = open(path, &db);
        if (status == kOk && db)
            close(db);
    }
    term();
    return Explain(status);
}

}  // namespace host
