// The client's workspace: the file that holds it, the layout of the workspace object
// inside it (all integers little-endian), and the sizes the reader keeps to.
#ifndef CORVANE_WORKSPACE_LAYOUT_H
#define CORVANE_WORKSPACE_LAYOUT_H

// Page slots of a desktop object, and database entries read at a time.
constexpr int DESKTOP_MAX_PAGES = 20;
constexpr unsigned long DESKTOP_CHUNK_ENTRIES = 10;

// The workspace file, when no client setting names it.
constexpr char WORKSPACE_FILE_NAME[] = "desktop.dsk";

// Header.
constexpr unsigned long WS_HEADER_SIZE = 60;
constexpr unsigned long WS_HEADER_VERSION = 0;     // WORD
constexpr unsigned long WS_HEADER_SIGNATURE = 4;   // WORD
constexpr unsigned long WS_HEADER_DATABASES = 12;  // WORD: database entries
constexpr unsigned long WS_HEADER_PAGES = 18;      // WORD: page entries
constexpr unsigned short WS_SIGNATURE = 0x5444;    // "D", "T"
constexpr unsigned short WS_VERSION_7 = 7;
constexpr unsigned short WS_VERSION_8 = 8;
constexpr unsigned short WS_VERSION_9 = 9;

// Page entries follow the header; database entries follow every page entry.
constexpr unsigned long WS_PAGES_OFFSET = 58;
constexpr unsigned long WS_PAGE_SIZE = 40;
constexpr unsigned long WS_PAGE_NAMED = 6;         // WORD, non-zero: the page has a name
constexpr unsigned long WS_PAGE_NAME = 8;
constexpr unsigned long WS_PAGE_NAME_WIDTH = 32;

// Database entry of versions 8 and 9 (and of version 7 after conversion).
constexpr unsigned long WS_ENTRY_SIZE = 828;
constexpr unsigned long WS_ENTRY_PAGE = 6;         // BYTE: page index from 0
constexpr unsigned long WS_ENTRY_PATH = 9;         // network path
constexpr unsigned long WS_ENTRY_PATH_WIDTH = 100;
constexpr unsigned long WS_ENTRY_TITLE = 109;
constexpr unsigned long WS_ENTRY_TITLE_WIDTH = 33;
constexpr unsigned long WS_ENTRY_CLEARED = 808;    // WORD set to 0 by the conversion

// Version-7 database entry: file path and server name apart.
constexpr unsigned long WS_V7_ENTRY_SIZE = 452;
constexpr unsigned long WS_V7_FILE = 10;
constexpr unsigned long WS_V7_FILE_WIDTH = 100;
constexpr unsigned long WS_V7_TITLE = 110;
constexpr unsigned long WS_V7_SERVER = 418;        // runs at most to the entry's end

// Fields carried over from a version-7 entry unchanged: {from, to, width}.
struct CarriedField {
    unsigned long from;
    unsigned long to;
    unsigned long width;
};
constexpr CarriedField WS_V7_CARRIED[] = {
    {0, 0, 4}, {6, 6, 1}, {7, 7, 1}, {8, 8, 1}, {144, 142, 4}, {148, 146, 4},
    {152, 150, 2}, {156, 152, 262}, {420, 798, 4}, {424, 802, 4},
};

// Buffers of the texts handed to the nodes (terminator included).
constexpr unsigned short PAGE_TITLE_SIZE = 50;
constexpr unsigned short DATABASE_TITLE_SIZE = 33;
constexpr unsigned short ABBREVIATED_PATH_SIZE = 256;
constexpr unsigned short PATH_PART_SIZE = 100;     // server and file parts (TAMBY_MAXPATH)

#endif
