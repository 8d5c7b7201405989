// One run of the installed client library for the host's own questions: its calls
// bound by name, TambyInit on Start and TambyTerm when the session goes.
// The session's texts are ANSI; the library's, its own character set.
#ifndef HOST_CLIENTSESSION_H
#define HOST_CLIENTSESSION_H

#include <string>

#include "clientcalls.h"
#include "libraries.h"

namespace host {

class ClientSession {
public:
    explicit ClientSession(const Module& client) : client_(client) {}
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // False with error set when a call is missing.
    bool Bind(std::wstring* error);
    // TambyInit, after Bind; false when the library does not start.
    bool Start();
    // server and file in ANSI, composed then translated as the import does it.
    client::Status Open(const std::string& server, const std::string& file, client::DatabaseHandle* db) const;
    void Close(client::DatabaseHandle db) const { close_(db); }
    // A text of the client's character set in ANSI; false when it cannot be translated.
    bool FromClient(const std::string& text, std::string* ansi) const;

private:
    const Module& client_;
    bool started_ = false;
    client::TambyInitProc init_ = nullptr;
    client::TambyTermProc term_ = nullptr;
    client::OSPathNetConstructProc construct_ = nullptr;
    client::OSTranslateProc translate_ = nullptr;
    client::TBXDbOpenProc open_ = nullptr;
    client::TBXDbCloseProc close_ = nullptr;
};

}  // namespace host

#endif
