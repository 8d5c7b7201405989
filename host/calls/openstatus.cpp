// The client library the import used, asked to open the database once more.
#include "openstatus.h"

#include "clientcalls.h"
#include "clientsession.h"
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
    ClientSession session(client);
    if (!session.Bind(&error))
        return L"the reason is not known: " + error;
    if (!session.Start())
        return L"the client library does not start";
    DatabaseHandle db = 0;
    Status status = session.Open(server, file, &db);
    if (status == kOk && db)
        session.Close(db);
    return Explain(status);
}

}  // namespace host
