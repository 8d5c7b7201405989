// TambyDesignName entry by entry until TAMBY_ERR_NOT_FOUND; an alias joins the view of
// its note id, and a view takes its place from the first entry of its id.
#include "viewlist.h"

#include <unordered_map>

#include "clientsession.h"
#include "host/hostlimits.h"

namespace host {

// The longest design name (view name or alias) of the client, in its character set.
constexpr size_t kMaxDesignNameBytes = 1024;

using namespace client;

ViewListResult ListViews(const Module& client, const std::string& server, const std::string& file,
                         std::vector<ViewListing>* views, std::wstring* error)
{
    views->clear();
    ClientSession session(client);
    TambyDesignNameProc designName = nullptr;
    if (!session.Bind(error) || !client.Bind("TambyDesignName", &designName, error))
        return ViewListResult::Missing;
    if (!session.Start()) {
        *error = L"the client library does not start";
        return ViewListResult::Failed;
    }
    DatabaseHandle db = 0;
    if (session.Open(server, file, &db) != kOk)
        return ViewListResult::CannotOpen;
    std::unordered_map<NoteId, size_t> byId;
    std::vector<char> buffer(kMaxDesignNameBytes);
    Status status = kOk;
    for (DWORD index = 0;; ++index) {
        NoteId id = 0;
        WORD kind = 0;
        WORD length = 0;
        status = designName(db, index, &id, &kind, buffer.data(), static_cast<WORD>(buffer.size()), &length);
        if (status != kOk || length > buffer.size())
            break;
        std::string name;
        if (!session.FromClient(std::string(buffer.data(), length), &name)) {
            session.Close(db);
            *error = L"a view name of the database has characters that the ANSI code page cannot hold";
            return ViewListResult::Failed;
        }
        auto placed = byId.emplace(id, views->size());
        if (placed.second)
            views->emplace_back();
        ViewListing& view = (*views)[placed.first->second];
        if (kind == kDesignName && view.name.empty())
            view.name = name;
        else
            view.aliases.push_back(name);
    }
    session.Close(db);
    if (status == kNotFound)
        return ViewListResult::Listed;
    wchar_t text[16];
    wsprintfW(text, L"0x%04X", status);
    *error = std::wstring(L"the client could not read the database's design names (status ") + text + L")";
    return ViewListResult::Failed;
}

}  // namespace host
