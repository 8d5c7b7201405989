// The views of a database, as the installed client lists its design names: each view
// with its aliases, in the database's order.
#ifndef HOST_VIEWLIST_H
#define HOST_VIEWLIST_H

#include <string>
#include <vector>

#include "libraries.h"

namespace host {

struct ViewListing {
    std::string name;  // ANSI, as MakeRangeFromView takes it
    std::vector<std::string> aliases;
};

// Missing: the client library lacks a call that listing needs (error says which).
enum class ViewListResult { Listed, CannotOpen, Missing, Failed };

// server and file in ANSI (empty server: a local database). On Missing and Failed
// error says why.
ViewListResult ListViews(const Module& client, const std::string& server, const std::string& file,
                         std::vector<ViewListing>* views, std::wstring* error);

}  // namespace host

#endif
