// pick: GetDBInfoFromDesktop with two host buffers; the file buffer tells a choice
// from a cancel, since the browser writes it only when the user chose a database.
#ifndef HOST_PICK_H
#define HOST_PICK_H

#include <string>

#include "libraries.h"

namespace host {

struct Choice {
    std::string server;  // ANSI; empty for a local database
    std::string file;    // ANSI
};

enum class PickResult { Chosen, Cancelled, Failed };

PickResult PickDatabase(const BrowserLibrary& library, Choice* choice, std::wstring* error);

// "server: ...\nfile: ...\n" for the terminal.
std::wstring DescribeChoice(const Choice& choice);

}  // namespace host

#endif
