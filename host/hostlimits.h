// Fixed sizes, limits and exit codes of sheethost, in one place.
#ifndef HOST_HOSTLIMITS_H
#define HOST_HOSTLIMITS_H

#include <cstddef>

#include "include/corvane_tessik.h"

namespace host {

// The longest design name (view name or alias) of the client, in its character set.
constexpr size_t kMaxDesignNameBytes = 1024;

// Buffers handed to GetDBInfoFromDesktop: the largest length the browser uses unchanged.
constexpr unsigned kPickBufferSize = 260;

// Texts handed to MakeRangeFromView, the range limits of an import (the row limit is
// the smaller one when the spreadsheet's own key exists) and the cell texts: the
// import library's own numbers.
constexpr size_t kMaxNameBytes = TESSIK_NAME_MAX;
constexpr unsigned kMaxColumns = TESSIK_MAX_COLUMNS;
constexpr unsigned kMaxRows = TESSIK_MAX_ROWS;
constexpr unsigned kMaxRowsWithSpreadsheetKey = TESSIK_MAX_ROWS_LIMITED;
constexpr const wchar_t* kSpreadsheetKey = L"" TESSIK_ROW_LIMIT_KEY;
constexpr size_t kMaxCellBytes = TESSIK_CELL_MAX;
constexpr char kLabelPrefix = TESSIK_LABEL_PREFIX;
constexpr char kNumberPrefix = TESSIK_NUMBER_PREFIX;

// The cell table is read into one text buffer, reserved once this many rows are read:
// for all rows at the bytes a row took so far, and a quarter more.
constexpr unsigned kTextSampleRows = 1024;
constexpr unsigned kTextReserveQuarters = 5;

// Terminal table: the widest a column is shown (longer cells end in "...").
constexpr int kMaxShownWidth = 30;

// Output: the buffer between a writer and its destination, and the most one WriteFile
// call is given.
constexpr size_t kOutputBufferBytes = 256 * 1024;
constexpr size_t kFileWriteChunk = 1u << 20;

// The workbook (--xlsx): deflate at zlib's fastest level, which already makes a sheet's
// XML some nine times smaller; the default memory level; room beyond zlib's bound.
constexpr int kDeflateLevel = 1;
constexpr int kDeflateMemoryLevel = 8;
constexpr size_t kDeflateSlack = 64;
// A large range is written (and a workbook compressed) in blocks of about this many
// cells, on up to this many threads; a batch of this many blocks a thread is held at once.
constexpr unsigned kCellsPerBlock = 32768;
constexpr size_t kMaxWorkerThreads = 8;
constexpr size_t kBlocksPerThread = 2;
// Column widths in characters of the default font: the title's width and a margin,
// within these bounds. A sheet name holds at most 31 characters.
constexpr double kMinColumnWidth = 8.43;
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnMargin = 2;
constexpr size_t kMaxSheetNameLength = 31;

// The installed client: registry key (HKLM) with one subkey per version, values Path
// (folder) and Name (program file); its files.
constexpr const wchar_t* kClientKey = L"Software\\Pivra\\Tamby";
constexpr const wchar_t* kClientPathValue = L"Path";
constexpr const wchar_t* kClientNameValue = L"Name";
constexpr const wchar_t* kDefaultClientVersion = L"9.0";
constexpr const wchar_t* kClientProgram = L"tamby.exe";
constexpr const wchar_t* kClientLibrary = L"TAMBYLIB.dll";
constexpr const wchar_t* kClientSettings = L"tamby.ini";
// Its sections and keys: [Tamby] Directory=DATA, and [Servers] with NAME=FOLDER lines.
constexpr const wchar_t* kSettingsSection = L"Tamby";
constexpr const wchar_t* kDataFolderKey = L"Directory";
constexpr const wchar_t* kServersSection = L"Servers";
constexpr const wchar_t* kClientDataFolder = L"data";
constexpr const wchar_t* kClientServersFolder = L"servers";
// install-client over another folder names at most this many databases left behind.
constexpr size_t kMaxFilesListed = 20;
// install-client --samples reads a manifest of at most this many bytes.
constexpr long long kMaxManifestBytes = 64 * 1024;
// Built beside sheethost.exe and installed as the client's program file.
constexpr const wchar_t* kClientProgramSource = L"tambyclient.exe";

constexpr const wchar_t* kCorvaneLibrary = L"Corvane.dll";
constexpr const wchar_t* kTessikLibrary = L"Tessik.dll";

// Unattended mode: how soon a dialog or message box is answered, and how long the
// browse dialog may stay open after OK before it is cancelled.
constexpr unsigned kAnswerDelayMs = 20;
constexpr unsigned kRefusedOkDelayMs = 300;
// Where Wine's graphics driver is chosen; with the null one no window is seen.
constexpr const wchar_t* kWineDriversKey = L"Software\\Wine\\Drivers";
constexpr const wchar_t* kWineGraphicsValue = L"Graphics";
constexpr const wchar_t* kWineNullDriver = L"null";
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

// Exit codes.
enum ExitCode {
    kExitOk = 0,
    kExitCancelled = 1,       // the user chose no database
    kExitUsage = 2,           // bad or missing arguments
    kExitSetup = 3,           // a library, an export or the client installation is missing
    kExitOutput = 4,          // an output file (CSV, TSV, workbook) cannot be written
    kExitTooLarge = 10,       // import result 1
    kExitCannotOpen = 11,     // import result 2
    kExitNoView = 12,         // import result 3
    kExitNoEntries = 13,      // import result 4
    kExitImportFailed = 14,   // import result 5
    kExitBadResult = 15,      // an unknown result code or a malformed cell table
};

}  // namespace host

#endif
