#include "clientsession.h"

#include <vector>

#include "host/hostlimits.h"

namespace host {

using namespace client;

ClientSession::~ClientSession()
{
    if (started_)
        term_();
}

bool ClientSession::Bind(std::wstring* error)
{
    return client_.Bind("TambyInit", &init_, error) && client_.Bind("TambyTerm", &term_, error) &&
           client_.Bind("OSPathNetConstruct", &construct_, error) && client_.Bind("OSTranslate", &translate_, error) &&
           client_.Bind("TBXDbOpen", &open_, error) && client_.Bind("TBXDbClose", &close_, error);
}

bool ClientSession::Start()
{
    started_ = init_ && init_() == kOk;
    return started_;
}

Status ClientSession::Open(const std::string& server, const std::string& file, DatabaseHandle* db) const
{
    *db = 0;
    char composed[kMaxNameBytes + 1] = {};
    char path[3 * kMaxNameBytes + 1] = {};
    Status status = construct_(nullptr, server.c_str(), file.c_str(), composed);
    if (status != kOk)
        return status;
    composed[kMaxNameBytes] = '\0';
    WORD length = static_cast<WORD>(lstrlenA(composed));
    WORD written = length ? translate_(kTranslateToClient, composed, length, path, sizeof path - 1) : 0;
    path[written < sizeof path ? written : sizeof path - 1] = '\0';
    status = open_(path, db);
    if (status != kOk && *db) {
        close_(*db);
        *db = 0;
    }
    return status;
}

bool ClientSession::FromClient(const std::string& text, std::string* ansi) const
{
    ansi->clear();
    if (text.empty())
        return true;
    if (text.size() > 0xFFFF)
        return false;
    // An ANSI character takes at most as many bytes as its UTF-8 form.
    std::vector<char> out(text.size() + 1);
    WORD written = translate_(kTranslateFromClient, text.data(), static_cast<WORD>(text.size()), out.data(),
                              static_cast<WORD>(out.size() - 1));
    if (written == 0 || written >= out.size())
        return false;
    ansi->assign(out.data(), written);
    return true;
}

}  // namespace host
