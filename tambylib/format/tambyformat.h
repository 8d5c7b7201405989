// Layout of the database file and of the stored forms inside it: the one home of every
// offset, size and magic number that both the library and the writer use. FORMAT.md
// describes the same layout in prose. All integers are little-endian.
#ifndef TAMBYLIB_FORMAT_TAMBYFORMAT_H
#define TAMBYLIB_FORMAT_TAMBYFORMAT_H

#include <windows.h>

namespace tambyfmt {

// ---- file header ------------------------------------------------------------------
constexpr char  kMagic[8] = {'T', 'A', 'M', 'B', 'Y', 'D', 'B', 0x1A};
constexpr WORD  kFormatVersion = 1;
constexpr DWORD kHeaderSize = 64;
constexpr DWORD kHeaderMagic = 0;            // 8 bytes
constexpr DWORD kHeaderVersion = 8;          // WORD
constexpr DWORD kHeaderHeaderSize = 10;      // WORD
constexpr DWORD kHeaderFileSize = 12;        // DWORD: the whole file
constexpr DWORD kHeaderDirectoryOffset = 16; // DWORD
constexpr DWORD kHeaderDirectoryCount = 20;  // DWORD: object entries
constexpr DWORD kHeaderNamesOffset = 24;     // DWORD
constexpr DWORD kHeaderNamesCount = 28;      // DWORD: design name entries
constexpr DWORD kHeaderSpecialsOffset = 32;  // DWORD: kSpecialSlots DWORD object ids
constexpr DWORD kHeaderNamesLength = 36;     // DWORD: bytes of the design name entries
// 40 .. 63 zero.

constexpr WORD kSpecialSlots = 32;           // special object indexes 0 .. 31
constexpr WORD kSpecialTitle = 1;            // the database title (UTF-8, raw object)

// ---- object directory -------------------------------------------------------------
constexpr DWORD kDirEntrySize = 20;
constexpr DWORD kDirId = 0;      // DWORD, non-zero, unique
constexpr DWORD kDirClass = 4;   // WORD
constexpr DWORD kDirOffset = 8;  // DWORD from the start of the file
constexpr DWORD kDirLength = 12; // DWORD
constexpr DWORD kDirLink = 16;   // DWORD: index object of a view note, else 0

constexpr WORD kClassViewNote = 8;      // a design note of class view (TAMBY_NOTE_CLASS_VIEW)
constexpr WORD kClassRawObject = 0x8001;
constexpr WORD kClassViewIndex = 0x8002;

// ---- design names -----------------------------------------------------------------
constexpr DWORD kNameEntryHead = 8; // DWORD note id, BYTE kind, BYTE 0, WORD length, bytes
constexpr BYTE  kNameKindName = 1;
constexpr BYTE  kNameKindAlias = 2;
constexpr WORD  kMaxDesignName = 1024;

// ---- note object ------------------------------------------------------------------
// WORD item count, WORD 0, then per item: WORD name length, WORD 0, DWORD value length,
// the name bytes, the value bytes (a WORD data type, then its data).
constexpr DWORD kNoteHead = 4;
constexpr DWORD kItemHead = 8;
constexpr char  kItemTitle[] = "$TITLE";

// ---- view index object -------------------------------------------------------------
constexpr char  kIndexMagic[4] = {'T', 'I', 'D', 'X'};
constexpr DWORD kIndexHead = 16;
constexpr DWORD kIndexMagicAt = 0;    // 4 bytes
constexpr DWORD kIndexCount = 4;      // DWORD entries
constexpr DWORD kIndexEntriesAt = 8;  // DWORD: first entry, from the object's start
constexpr DWORD kIndexOffsetsAt = 12; // DWORD: count DWORD entry offsets, after the entries
// An entry: DWORD note id, WORD indent level, then the summary value table
// (WORD total length, WORD N, N WORD lengths, the values). That is exactly what a
// read with mask 0x2081 returns per entry.
constexpr DWORD kEntryHead = 6;
constexpr DWORD kSummaryHead = 4;
constexpr DWORD kMaxIndexEntries = 0x00FFFFFF;

// ---- stored structure forms ---------------------------------------------------------
// Kind 42, view format header: BYTE flags, BYTE 0, BYTE version, BYTE 0.
constexpr WORD  kStoredViewFormatHeader = 4;
constexpr DWORD kSvfhFlags = 0;
constexpr DWORD kSvfhVersion = 2;
// Kind 29, table format: the stored view format header, 6 spare bytes, WORD columns,
// 6 spare bytes.
constexpr WORD  kStoredTableFormat = 18;
constexpr DWORD kStfHeader = 0;
constexpr DWORD kStfColumns = 10;
// Kind 30, view column: the four sizes in reverse order, 4 spare bytes, WORD flags,
// 8 spare bytes.
constexpr WORD  kStoredViewColumn = 22;
constexpr DWORD kSvcConstantSize = 0;
constexpr DWORD kSvcFormulaSize = 2;
constexpr DWORD kSvcTitleSize = 4;
constexpr DWORD kSvcItemSize = 6;
constexpr DWORD kSvcFlags = 12;

// Compiled formula: WORD magic, WORD text length, the text (UTF-8).
constexpr WORD  kFormulaMagic = 0xF04D;
constexpr DWORD kFormulaHead = 4;

// ---- workspace object (the layout that the workspace reader expects) -----------------
constexpr WORD  kWorkspaceSignature = 0x5444;
constexpr DWORD kWsVersion = 0;
constexpr DWORD kWsSignature = 4;
constexpr DWORD kWsDatabaseCount = 12;
constexpr DWORD kWsPageCount = 18;
constexpr DWORD kWsMinimumSize = 60;
constexpr DWORD kWsPagesAt = 58;
constexpr DWORD kWsPageSize = 40;
constexpr DWORD kWsPageNamed = 6;     // WORD
constexpr DWORD kWsPageName = 8;
constexpr DWORD kWsPageNameSize = 32;
constexpr DWORD kWsEntrySize = 828;   // versions 8 and 9 (and any other)
constexpr DWORD kWsEntryPage = 6;     // BYTE, both layouts
constexpr DWORD kWsEntryPath = 9;
constexpr DWORD kWsEntryPathSize = 100;
constexpr DWORD kWsEntryTitle = 109;
constexpr DWORD kWsEntryTitleSize = 33;
constexpr DWORD kWs7EntrySize = 452;  // version 7
constexpr DWORD kWs7File = 10;
constexpr DWORD kWs7FileSize = 100;
constexpr DWORD kWs7Title = 110;
constexpr DWORD kWs7TitleSize = 33;
constexpr DWORD kWs7Server = 418;
constexpr DWORD kWs7ServerSize = kWs7EntrySize - kWs7Server;

}  // namespace tambyfmt

#endif
