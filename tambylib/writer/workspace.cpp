// The workspace object: header, 40-byte page entries and database entries in the
// version 7 (452 bytes, server and file apart) or version 8/9 (828 bytes, composed
// network path) layout. Texts are UTF-8, cut to their fields at whole characters;
// a text that fills its field exactly has no terminator.
#include <cstring>

#include "tambylib/format/bytereader.h"
#include "tambylib/format/tambyformat.h"
#include "tambywriter.h"

namespace tambywriter {

namespace {

using namespace tambyfmt;

void PutText(std::string* object, size_t at, size_t field, const std::string& text)
{
    size_t length = text.size() < field ? text.size() : field;
    // Step back over UTF-8 continuation bytes so that no character is cut in two.
    if (length < text.size()) {
        while (length > 0 && (static_cast<BYTE>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(&(*object)[at], text.data(), length);
}

}  // namespace

std::string EncodeWorkspaceObject(const Workspace& workspace)
{
    bool version7 = workspace.version == 7;
    size_t entrySize = version7 ? kWs7EntrySize : kWsEntrySize;
    size_t databasesAt = kWsPagesAt + kWsPageSize * workspace.pages.size();
    size_t size = databasesAt + entrySize * workspace.databases.size();
    std::string object(size < kWsMinimumSize ? kWsMinimumSize : size, '\0');
    BYTE* bytes = reinterpret_cast<BYTE*>(&object[0]);
    PutWord(bytes + kWsVersion, workspace.version);
    PutWord(bytes + kWsSignature, workspace.signature);
    PutWord(bytes + kWsDatabaseCount, static_cast<WORD>(workspace.databases.size()));
    PutWord(bytes + kWsPageCount, static_cast<WORD>(workspace.pages.size()));
    for (size_t i = 0; i < workspace.pages.size(); ++i) {
        size_t at = kWsPagesAt + kWsPageSize * i;
        PutWord(bytes + at + kWsPageNamed, workspace.pages[i].named ? 1 : 0);
        PutText(&object, at + kWsPageName, kWsPageNameSize, workspace.pages[i].name);
    }
    for (size_t i = 0; i < workspace.databases.size(); ++i) {
        const WorkspaceDatabase& database = workspace.databases[i];
        size_t at = databasesAt + entrySize * i;
        bytes[at + kWsEntryPage] = database.page;
        if (version7) {
            PutText(&object, at + kWs7File, kWs7FileSize, database.file);
            PutText(&object, at + kWs7Title, kWs7TitleSize, database.title);
            PutText(&object, at + kWs7Server, kWs7ServerSize, database.server);
        } else {
            std::string path = database.server.empty() ? database.file
                                                       : database.server + TAMBY_NET_SEPARATOR + database.file;
            PutText(&object, at + kWsEntryPath, kWsEntryPathSize, path);
            PutText(&object, at + kWsEntryTitle, kWsEntryTitleSize, database.title);
        }
    }
    return object;
}

}  // namespace tambywriter
