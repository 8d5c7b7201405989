// desktopRead: the client's workspace file, read through the client library into
// page records and database nodes, and the release of those records.
//
// The one place where the client layer reaches up into the browser: the reader
// builds the browser's node objects (desktoppage, pagenode, databasenode, nodelist),
// which the desktop object owns and the dialog shows. Nothing else in client/ or
// foundation/ includes a browser header.
#include <cstring>
#include <new>

#include "common/bytereader.h"
#include "bytewriter.h"
#include "clientblock.h"
#include "corvane/browser/databasenode.h"
#include "corvane/browser/desktoppage.h"
#include "corvane/foundation/boundedtext.h"
#include "corvane/foundation/limits.h"
#include "corvane/foundation/res.h"
#include "corvane/resources/resource.h"
#include "desktop.h"
#include "entrypoints.h"

// Stored text (the client's character set) into native text: at most size - 1 bytes
// and a terminator, cut where the library says it stopped.
static void TranslateFromClient(const char* in, char* out, WORD size)
{
    WORD room = static_cast<WORD>(size - 1);
    WORD written = tambyEntryPoints.OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, in,
                                                static_cast<WORD>(strlen(in)), out, room);
    if (written > room)
        written = room;
    out[written] = '\0';
}

// Abbreviates name into out (size bytes); false when the library refuses.
static bool Abbreviate(const char* name, char* out, WORD size)
{
    out[0] = '\0';
    if (tambyEntryPoints.DNAbbreviate(0, nullptr, name, out, size, nullptr) != TAMBY_OK)
        return false;
    out[size - 1] = '\0';
    return true;
}

// Where the workspace lives: the client setting "DESKTOP" as it stands, else
// desktop.dsk in the client's data directory. file holds PATH_BUFFER_SIZE bytes.
int desktop::FindWorkspaceFile(char* file)
{
    char setting[RESOURCE_STRING_SIZE];
    if (!resources->resLoadString(IDS_DESKTOP_SETTING, setting))
        return 0;
    file[0] = '\0';
    if (tambyEntryPoints.OSGetEnvironmentString(setting, file, PATH_BUFFER_SIZE)) {
        file[PATH_BUFFER_SIZE - 1] = '\0';
        return 1;
    }
    file[0] = '\0';
    tambyEntryPoints.OSGetDataDirectory(file);
    file[PATH_BUFFER_SIZE - 1] = '\0';
    // The directory is UTF-8, where 0x5C is never part of a longer character.
    size_t length = strlen(file);
    if (length == 0 || file[length - 1] != '\\') {
        if (!AppendText(file, PATH_BUFFER_SIZE, "\\"))
            return 0;
    }
    if (!AppendText(file, PATH_BUFFER_SIZE, WORKSPACE_FILE_NAME)) {
        file[0] = '\0';
        return 0;
    }
    return 1;
}

void desktop::DestroyPages()
{
    for (desktoppage*& page : pages) {
        delete page;  // the databases list first, then the page node
        page = nullptr;
    }
}

nodelist* desktop::desktopGetPageDatabases(int index)
{
    desktoppage* page = desktopGetPage(index);
    return page ? &page->databases : nullptr;
}

// The blocks a read holds until its database is closed.
struct desktop::WorkspaceBlocks {
    ClientBlock header;
    ClientBlock chunk;
};

int desktop::desktopRead()
{
    if (!IsReady())
        return 0;
    DestroyPages();
    if (!desktopLoadLibrary())
        return 0;
    char file[PATH_BUFFER_SIZE];
    if (!FindWorkspaceFile(file))
        return 0;
    DBHANDLE db = 0;
    STATUS status = tambyEntryPoints.TBXDbOpen(file, &db);
    if (status == TAMBY_ERR_FILE_NOT_FOUND) {
        db = 0;
        status = tambyEntryPoints.TBXDbOpen(WORKSPACE_FILE_NAME, &db);
    }
    if (status != TAMBY_OK)
        return 0;
    // The header's block and the current chunk's outlive the database: it is closed
    // first, then they are unlocked and freed.
    WorkspaceBlocks blocks;
    int result = ReadWorkspace(db, &blocks);
    tambyEntryPoints.TBXDbClose(db);
    return result;
}

// The header decides the layout; the pages are read whatever follows, and the
// database entries only from a header of a known version and signature.
int desktop::ReadWorkspace(DBHANDLE db, WorkspaceBlocks* blocks)
{
    NOTEID id = 0;
    if (tambyEntryPoints.TBXDbGetSpecialNoteID(db, TAMBY_SPECIAL_WORKSPACE, &id) != TAMBY_OK)
        return 1;
    ClientBlock& header = blocks->header;
    if (tambyEntryPoints.TBXDbReadObject(db, id, 0, WS_HEADER_SIZE, header.Receive()) != TAMBY_OK)
        return 1;
    ByteReader reader(header.Lock(), WS_HEADER_SIZE);
    WORD version = 0, signature = 0, databases = 0, pageCount = 0;
    if (!reader.Seek(WS_HEADER_VERSION) || !reader.ReadWord(&version) ||
        !reader.Seek(WS_HEADER_SIGNATURE) || !reader.ReadWord(&signature) ||
        !reader.Seek(WS_HEADER_DATABASES) || !reader.ReadWord(&databases) ||
        !reader.Seek(WS_HEADER_PAGES) || !reader.ReadWord(&pageCount))
        return 1;
    // Every page entry counts here, also those beyond the slots.
    unsigned long entryOffset = WS_PAGES_OFFSET + WS_PAGE_SIZE * pageCount;
    if (signature != WS_SIGNATURE ||
        (version != WS_VERSION_7 && version != WS_VERSION_8 && version != WS_VERSION_9))
        return 0;
    unsigned long entrySize = version == WS_VERSION_7 ? WS_V7_ENTRY_SIZE : WS_ENTRY_SIZE;

    ReadPages(db, id, pageCount);
    if (databases == 0)
        return 1;
    return ReadDatabases(db, id, entryOffset, databases, entrySize, blocks->chunk);
}

// Page records for the first DESKTOP_MAX_PAGES page entries. A failure here leaves
// the slots empty and does not change the read's result.
void desktop::ReadPages(DBHANDLE db, NOTEID id, WORD pageCount)
{
    unsigned long count = pageCount < DESKTOP_MAX_PAGES ? pageCount : DESKTOP_MAX_PAGES;
    if (count == 0)
        return;
    ClientBlock block;
    unsigned long length = count * WS_PAGE_SIZE;
    if (tambyEntryPoints.TBXDbReadObject(db, id, WS_PAGES_OFFSET, length, block.Receive()) != TAMBY_OK)
        return;
    BYTE* bytes = block.Lock();
    if (!bytes)
        return;
    ByteReader entries(bytes, length);
    char unnamedFormat[RESOURCE_STRING_SIZE];
    if (!resources->resLoadString(IDS_UNNAMED_PAGE, unnamedFormat))
        unnamedFormat[0] = '\0';

    for (unsigned long i = 0; i < count; ++i) {
        ByteReader entry;
        WORD named = 0;
        char name[WS_PAGE_NAME_WIDTH + 1];
        if (!entries.Slice(i * WS_PAGE_SIZE, WS_PAGE_SIZE, &entry) ||
            !entry.Seek(WS_PAGE_NAMED) || !entry.ReadWord(&named) ||
            !entry.Seek(WS_PAGE_NAME) || !entry.ReadText(name, WS_PAGE_NAME_WIDTH))
            return;
        desktoppage* page = new (std::nothrow) desktoppage;
        if (!page)
            continue;
        char title[PAGE_TITLE_SIZE];
        if (named) {
            TranslateFromClient(name, title, sizeof title);
        } else {
            char formatted[FORMAT_OUTPUT_SIZE];
            wsprintfA(formatted, unnamedFormat, static_cast<int>(i + 1));
            lstrcpynA(title, formatted, sizeof title);
        }
        page->node.SetTitle(title);
        pages[i] = page;
    }
}

// A version-7 chunk of n 452-byte entries becomes n 828-byte entries in the same
// block: the entries are copied aside, the block is grown and each entry is rebuilt
// field by field, the network path composed from its server and file.
static bool ConvertVersion7(ClientBlock& chunk, unsigned long n)
{
    unsigned long oldLength = n * WS_V7_ENTRY_SIZE;
    unsigned long newLength = n * WS_ENTRY_SIZE;
    ClientBlock copy;
    if (tambyEntryPoints.OSMemAlloc(TAMBY_BLOCK_TYPE_WORKSPACE, oldLength, copy.Receive()) != TAMBY_OK)
        return false;
    ByteReader stored(chunk.Lock(), oldLength);
    BYTE* aside = copy.Lock();
    if (!aside || !stored.ReadBytes(aside, oldLength))
        return false;
    chunk.Unlock();
    if (tambyEntryPoints.OSMemRealloc(chunk.Get(), newLength) != TAMBY_OK)
        return false;
    ByteWriter grown(chunk.Lock(), newLength);
    ByteReader source(aside, oldLength);

    for (unsigned long k = 0; k < n; ++k) {
        ByteReader from;
        ByteWriter to;
        if (!source.Slice(k * WS_V7_ENTRY_SIZE, WS_V7_ENTRY_SIZE, &from) ||
            !grown.Slice(k * WS_ENTRY_SIZE, WS_ENTRY_SIZE, &to))
            return false;
        for (const CarriedField& field : WS_V7_CARRIED) {
            BYTE bytes[WS_V7_ENTRY_SIZE];
            if (!from.Seek(field.from) || !from.ReadBytes(bytes, field.width) ||
                !to.Seek(field.to) || !to.WriteBytes(bytes, field.width))
                return false;
        }
        char file[WS_V7_FILE_WIDTH + 1];
        char title[WS_ENTRY_TITLE_WIDTH + 1];
        char server[WS_V7_ENTRY_SIZE - WS_V7_SERVER + 1];
        if (!from.Seek(WS_V7_FILE) || !from.ReadText(file, WS_V7_FILE_WIDTH) ||
            !from.Seek(WS_V7_TITLE) || !from.ReadText(title, WS_ENTRY_TITLE_WIDTH) ||
            !from.Seek(WS_V7_SERVER) || !from.ReadText(server, from.Remaining()))
            return false;
        // Without a server the file path is the network path. A composed path that
        // does not fit leaves the library's empty text.
        char path[TAMBY_MAXPATH] = "";
        if (server[0]) {
            tambyEntryPoints.OSPathNetConstruct(nullptr, server, file, path);
            path[TAMBY_MAXPATH - 1] = '\0';
        }
        const char* storedPath = server[0] ? path : file;
        if (!to.Seek(WS_ENTRY_PATH) || !to.WriteField(storedPath, WS_ENTRY_PATH_WIDTH) ||
            !to.Seek(WS_ENTRY_TITLE) || !to.WriteField(title, WS_ENTRY_TITLE_WIDTH) ||
            !to.Seek(WS_ENTRY_CLEARED) || !to.Fill(0, 2))
            return false;
    }
    chunk.Unlock();
    return true;
}

int desktop::ReadDatabases(DBHANDLE db, NOTEID id, unsigned long offset, WORD count, unsigned long entrySize,
                           ClientBlock& chunk)
{
    for (unsigned long remaining = count; remaining > 0;) {
        unsigned long n = remaining < DESKTOP_CHUNK_ENTRIES ? remaining : DESKTOP_CHUNK_ENTRIES;
        chunk.Release();
        unsigned long length = n * entrySize;
        if (tambyEntryPoints.TBXDbReadObject(db, id, offset, length, chunk.Receive()) != TAMBY_OK)
            return 0;
        offset += length;
        if (entrySize == WS_V7_ENTRY_SIZE && !ConvertVersion7(chunk, n))
            return 0;
        BYTE* bytes = chunk.Lock();
        if (!bytes)
            return 0;
        ByteReader entries(bytes, n * WS_ENTRY_SIZE);
        for (unsigned long k = 0; k < n; ++k) {
            ByteReader entry;
            if (!entries.Slice(k * WS_ENTRY_SIZE, WS_ENTRY_SIZE, &entry))
                return 0;
            AddDatabase(entry);
        }
        remaining -= n;
    }
    return 1;
}

// One database entry becomes a node on the page its entry names. An entry whose
// page has no record (beyond the slots or the pages read) is skipped.
void desktop::AddDatabase(ByteReader& entry)
{
    BYTE pageIndex = 0;
    char path[WS_ENTRY_PATH_WIDTH + 1];
    char title[WS_ENTRY_TITLE_WIDTH + 1];
    if (!entry.Seek(WS_ENTRY_PAGE) || !entry.ReadByte(&pageIndex) ||
        !entry.Seek(WS_ENTRY_PATH) || !entry.ReadText(path, WS_ENTRY_PATH_WIDTH) ||
        !entry.Seek(WS_ENTRY_TITLE) || !entry.ReadText(title, WS_ENTRY_TITLE_WIDTH))
        return;
    nodelist* list = desktopGetPageDatabases(pageIndex);
    if (!list)
        return;
    databasenode* node = new (std::nothrow) databasenode;
    if (!node)
        return;
    char abbreviated[ABBREVIATED_PATH_SIZE];
    node->SetPath(Abbreviate(path, abbreviated, sizeof abbreviated) ? abbreviated : path);
    if (!list->Append(node)) {
        delete node;
        return;
    }

    char server[PATH_PART_SIZE] = "";
    char file[PATH_PART_SIZE] = "";
    tambyEntryPoints.OSPathNetParse(path, nullptr, server, file);
    server[PATH_PART_SIZE - 1] = '\0';
    file[PATH_PART_SIZE - 1] = '\0';

    char text[DATABASE_TITLE_SIZE];
    TranslateFromClient(title, text, sizeof text);
    node->SetTitle(text);
    if (server[0]) {
        char translated[PATH_PART_SIZE];
        char shortName[PATH_PART_SIZE];
        TranslateFromClient(server, translated, sizeof translated);
        node->SetServer(Abbreviate(translated, shortName, sizeof shortName) ? shortName : translated);
    }
    if (file[0]) {
        char translated[PATH_PART_SIZE];
        TranslateFromClient(file, translated, sizeof translated);
        node->SetFile(translated);
    }
}
