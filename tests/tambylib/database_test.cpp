// Opening databases (paths, servers, missing and damaged files), special objects and
// object reads.
#include <windows.h>

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tambylib/format/bytereader.h"
#include "tambylib/format/tambyformat.h"
#include "tests/support/fixture.h"
#include "tests/support/libraryfixture.h"
#include "tests/support/scratch.h"

using libtest::ClientFolder;
using libtest::Session;

namespace {

// Checks how databases are opened, how special objects are found and how objects are read, against
// a small database that SetUp writes afresh for each test. The damage tests read that file's
// bytes, find their targets with Directory and ObjectAt, change a copy with Poke and expect the
// library to report it as corrupt. TearDown requires that nothing is still held and no misuse was
// counted, so a test that misuses a handle on purpose has to collect that with TakeRefused before
// it ends.
class TambylibDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session was started when the fixture was constructed, before SetUp; a failure here
        // keeps the test body from running.
        ASSERT_EQ(TAMBY_OK, session.status);
        tambywriter::Database database;
        database.title = "売上";
        // Three entries of two columns, with values from 0 to 2001. The damage tests look the view
        // up by this name, and SpecialObjectsAndObjectReads compares with the bytes of the
        // workspace object below.
        database.views.push_back(libtest::NumberView("By Date", 3, 2));
        database.specials.push_back({TAMBY_SPECIAL_WORKSPACE, "workspace object bytes"});
        ASSERT_TRUE(libtest::WriteDatabase(folder, "sales.tdb", database));
    }
    // Runs before the members are destroyed, so the run time is still up when its counters are
    // read.
    void TearDown() override { EXPECT_TRUE(libtest::NothingHeld()); }

    // Closes what it opened at once, so callers need only compare the status. It also checks that
    // a failed open leaves the handle 0.
    STATUS Open(const std::string& path)
    {
        DBHANDLE db = 0;
        STATUS status = TBXDbOpen(path.c_str(), &db);
        if (status == TAMBY_OK) {
            EXPECT_EQ(TAMBY_OK, TBXDbClose(db));
        } else {
            EXPECT_EQ(0u, db);
        }
        return status;
    }

    // Must stay ahead of session: members are constructed in this order, and TAMBY_INI has to be
    // set before TambyInit reads it.
    ClientFolder folder{"database"};
    Session session;
};

// Copies length bytes of an object from start on. The status goes to the caller to judge, but a
// failed read must leave no block behind.
std::string Read(DBHANDLE db, NOTEID id, DWORD start, DWORD length, STATUS* status)
{
    MEMHANDLE memory = 0;
    *status = TBXDbReadObject(db, id, start, length, &memory);
    if (*status != TAMBY_OK) {
        EXPECT_EQ(0u, memory);
        return std::string();
    }
    // Unlocks and frees the block on return, after the string has been copied out of it.
    libtest::Locked block(memory);
    return std::string(reinterpret_cast<char*>(block.bytes), length);
}

struct DirEntry {
    DWORD id, objectClass, offset, length;
};

// Reads the directory straight from the file's bytes, not through the library under test: the
// header gives its offset and entry count, and entry i lies kDirEntrySize * i bytes further on.
// Meant for the undamaged file.
std::vector<DirEntry> Directory(const std::string& file)
{
    tambyfmt::ByteReader read(file.data(), file.size());
    DWORD at = 0, count = 0;
    read.DwordAt(tambyfmt::kHeaderDirectoryOffset, &at);
    read.DwordAt(tambyfmt::kHeaderDirectoryCount, &count);
    std::vector<DirEntry> entries;
    for (DWORD i = 0; i < count; ++i) {
        DWORD base = at + i * tambyfmt::kDirEntrySize;
        DirEntry e = {};
        WORD objectClass = 0;
        read.DwordAt(base + tambyfmt::kDirId, &e.id);
        read.WordAt(base + tambyfmt::kDirClass, &objectClass);
        read.DwordAt(base + tambyfmt::kDirOffset, &e.offset);
        read.DwordAt(base + tambyfmt::kDirLength, &e.length);
        e.objectClass = objectClass;
        entries.push_back(e);
    }
    return entries;
}

// The file offset of the first object of this class in directory order. Positions inside the
// object are added to it to find the bytes to damage.
DWORD ObjectAt(const std::string& file, WORD objectClass)
{
    for (const DirEntry& e : Directory(file)) {
        if (e.objectClass == objectClass)
            return e.offset;
    }
    ADD_FAILURE() << "no object of class " << objectClass;
    return 0;
}

// Overwrites width bytes at a file offset, low byte first: 0x1234 with width 2 becomes 34 12. The
// file keeps its length, so at + width must lie within it.
void Poke(std::string* file, size_t at, DWORD value, int width)
{
    for (int i = 0; i < width; ++i)
        (*file)[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

TEST_F(TambylibDatabase, OpensRelativeAbsoluteAndJapanesePaths)
{
    EXPECT_EQ(TAMBY_OK, Open("sales.tdb"));
    // The library takes paths in UTF-8, while the folder's path comes from the ANSI file
    // functions.
    EXPECT_EQ(TAMBY_OK, Open(support::AnsiToUtf8(folder.Data("sales.tdb"))));
    // The other way round: CopyFileA needs the name in the ANSI code page, and the open below
    // passes the same name in UTF-8.
    std::string japanese = folder.Data(support::Utf8ToAnsi("日報.tdb"));
    ASSERT_TRUE(CopyFileA(folder.Data("sales.tdb").c_str(), japanese.c_str(), FALSE));
    EXPECT_EQ(TAMBY_OK, Open("日報.tdb"));
}

TEST_F(TambylibDatabase, MissingFilesAndBadPaths)
{
    // The settings of this test name no servers. "srv01::" is still expected to be a bad parameter
    // and not an unknown server, because it has no file part. The byte FF cannot occur in UTF-8.
    struct Case {
        const char* name;
        std::string path;
        STATUS expected;
    } cases[] = {
        {"missing file", "nothing.tdb", TAMBY_ERR_FILE_NOT_FOUND},
        {"missing folder", "no\\such\\folder.tdb", TAMBY_ERR_FILE_NOT_FOUND},
        {"missing absolute", "C:\\no-such-tamby-folder\\x.tdb", TAMBY_ERR_FILE_NOT_FOUND},
        {"empty", "", TAMBY_ERR_BAD_PARAM},
        {"server only", "srv01::", TAMBY_ERR_BAD_PARAM},
        {"invalid UTF-8", "sales\xFF.tdb", TAMBY_ERR_BAD_PARAM},
        {"unknown server", "nosuch::sales.tdb", TAMBY_ERR_UNKNOWN_SERVER},
        {"too long", std::string(2000, 'a'), TAMBY_ERR_PATH_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Open(c.path));
    }
    DBHANDLE db = 0;
    // Null arguments are expected to be refused without being counted as misuse, or TearDown would
    // fail.
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXDbOpen(nullptr, &db));
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXDbOpen("sales.tdb", nullptr));
}

TEST_F(TambylibDatabase, ServersMapToTheirFoldersAndConfineTheirFiles)
{
    // One server is configured by its full path, the other by the bare name "srv-relative". Both
    // folders lie beside tamby.ini and not in the data folder, so the second opens only if the
    // bare name is resolved from there.
    std::string absolute = folder.dir + "\\srv-absolute";
    std::string relative = folder.dir + "\\srv-relative";
    for (const std::string& dir : {absolute, relative}) {
        CreateDirectoryA(dir.c_str(), nullptr);
        CreateDirectoryA((dir + "\\sales").c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(folder.Data("sales.tdb").c_str(), (dir + "\\sales\\daily.tdb").c_str(), FALSE));
    }
    // New settings take effect when the run time starts again.
    TambyTerm();
    // The settings file holds ANSI text, so the Japanese server name is converted here and given
    // in UTF-8 in the paths below.
    folder.Settings("[Servers]\r\nsrv01=" + absolute + "\r\n" + support::Utf8ToAnsi("本社") + "=srv-relative\r\n");
    // Balances the TambyTerm above, so that the session's destructor again has a start to end.
    ASSERT_EQ(TAMBY_OK, TambyInit());
    // The paths with ".." lead to the real data\sales.tdb: srv-absolute\..\data is the data
    // folder. The file exists, so only the rule that a server's files stay inside its folder can
    // refuse them. SRV01 shows that server names are compared without case.
    struct Case {
        const char* path;
        STATUS expected;
    } cases[] = {
        {"srv01::sales\\daily.tdb", TAMBY_OK},
        {"SRV01::sales\\daily.tdb", TAMBY_OK},
        {"本社::sales\\daily.tdb", TAMBY_OK},
        {"srv01::sales\\other.tdb", TAMBY_ERR_FILE_NOT_FOUND},
        {"srv01::..\\data\\sales.tdb", TAMBY_ERR_BAD_PARAM},
        {"srv01::sales\\..\\..\\data\\sales.tdb", TAMBY_ERR_BAD_PARAM},
        {"srv01::C:\\windows\\win.ini", TAMBY_ERR_BAD_PARAM},
        {"srv01::\\windows\\win.ini", TAMBY_ERR_BAD_PARAM},
        {"srv02::sales\\daily.tdb", TAMBY_ERR_UNKNOWN_SERVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, Open(c.path));
    }
}

TEST_F(TambylibDatabase, SpecialObjectsAndObjectReads)
{
    DBHANDLE db = 0;
    ASSERT_EQ(TAMBY_OK, TBXDbOpen("sales.tdb", &db));
    NOTEID workspace = 0, title = 0, none = 0;
    ASSERT_EQ(TAMBY_OK, TBXDbGetSpecialNoteID(db, TAMBY_SPECIAL_WORKSPACE, &workspace));
    ASSERT_EQ(TAMBY_OK, TBXDbGetSpecialNoteID(db, tambyfmt::kSpecialTitle, &title));
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXDbGetSpecialNoteID(db, 5, &none));
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXDbGetSpecialNoteID(db, 999, &none));
    // The first of four calls with a bad handle in this test; the last line counts them.
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXDbGetSpecialNoteID(db + 1, TAMBY_SPECIAL_WORKSPACE, &none));

    // The same 22 bytes SetUp stored, so "middle" (start 10, length 6) reads "object".
    const std::string bytes = "workspace object bytes";
    const DWORD size = static_cast<DWORD>(bytes.size());
    STATUS status = 0;
    // Two characters of three UTF-8 bytes each.
    EXPECT_EQ("売上", Read(db, title, 0, 6, &status));
    // The object ends at 22. "one byte past" asks for 17 + 6 = 23, and "start past" begins at 23,
    // which is refused even for a length of 0. In "wrapping", 0xFFFFFFFF + 2 is 1 in 32 bits, so a
    // plain comparison of that sum with the size would let it through.
    struct Case {
        const char* name;
        NOTEID id;
        DWORD start, length;
        STATUS expected;
    } cases[] = {
        {"whole", workspace, 0, size, TAMBY_OK},
        {"middle", workspace, 10, 6, TAMBY_OK},
        {"up to the end", workspace, size - 5, 5, TAMBY_OK},
        {"nothing at the end", workspace, size, 0, TAMBY_OK},
        {"one byte past", workspace, size - 5, 6, TAMBY_ERR_RANGE},
        {"start past", workspace, size + 1, 0, TAMBY_ERR_RANGE},
        {"wrapping", workspace, 0xFFFFFFFF, 2, TAMBY_ERR_RANGE},
        {"unknown object", 0x777, 0, 1, TAMBY_ERR_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter keeps running over the whole session, so each case is measured by the
        // difference. A refused read must not touch the file at all.
        const DWORD before = libtest::Diagnostics().fileBytes;
        std::string got = Read(db, c.id, c.start, c.length, &status);
        EXPECT_EQ(c.expected, status);
        // An object read reads from the file exactly what it returns.
        EXPECT_EQ(c.expected == TAMBY_OK ? c.length : 0, libtest::Diagnostics().fileBytes - before);
        // substr throws when the start lies past the end, as in "start past", so refused cases
        // must not get here.
        if (c.expected == TAMBY_OK) {
            EXPECT_EQ(bytes.substr(c.start, c.length), got);
        }
    }
    MEMHANDLE memory = 0;
    // Handle 0, a second close and a read after the close make three more bad handles.
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXDbReadObject(0, workspace, 0, 1, &memory));
    EXPECT_EQ(TAMBY_OK, TBXDbClose(db));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXDbClose(db));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXDbReadObject(db, workspace, 0, 1, &memory));
    // 1 + 3 = 4. Taking the count also resets it, which TearDown relies on.
    EXPECT_EQ("bad handles 4", libtest::TakeRefused());
}

// Damage found when the file is opened: header, directory, names, special objects.
TEST_F(TambylibDatabase, DamagedFilesAreRefusedAtOpen)
{
    const std::string good = support::ReadBytes(folder.Data("sales.tdb"));
    // The cuts to 8 and 63 bytes shorten the file only if it is longer than that; resize would
    // extend a shorter one.
    ASSERT_GT(good.size(), 200u);
    tambyfmt::ByteReader header(good.data(), good.size());
    DWORD dirAt = 0, namesAt = 0;
    header.DwordAt(tambyfmt::kHeaderDirectoryOffset, &dirAt);
    header.DwordAt(tambyfmt::kHeaderNamesOffset, &namesAt);
    const DWORD size = static_cast<DWORD>(good.size());
    // Each case damages a copy in one respect, and all must be refused with the same status. A
    // byte too many is as wrong as a byte too few. The length 0xFFFFFFF0 wraps past zero when
    // added to an offset of 16 or more, so a 32-bit sum would seem to end inside the file.
    struct Case {
        const char* name;
        std::function<void(std::string*)> damage;
    } cases[] = {
        {"empty", [](std::string* f) { f->clear(); }},
        {"only the magic", [](std::string* f) { f->resize(8); }},
        {"header cut", [](std::string* f) { f->resize(63); }},
        {"truncated by one byte", [](std::string* f) { f->pop_back(); }},
        {"cut in half", [size](std::string* f) { f->resize(size / 2); }},
        {"one byte more", [](std::string* f) { f->push_back(0); }},
        {"magic", [](std::string* f) { (*f)[0] = 'X'; }},
        {"version", [](std::string* f) { Poke(f, tambyfmt::kHeaderVersion, 2, 2); }},
        {"header size", [](std::string* f) { Poke(f, tambyfmt::kHeaderHeaderSize, 60, 2); }},
        {"directory beyond the file", [size](std::string* f) { Poke(f, tambyfmt::kHeaderDirectoryOffset, size, 4); }},
        {"directory inside the header", [](std::string* f) { Poke(f, tambyfmt::kHeaderDirectoryOffset, 8, 4); }},
        {"directory count huge", [](std::string* f) { Poke(f, tambyfmt::kHeaderDirectoryCount, 0x0FFFFFFF, 4); }},
        {"object beyond the file",
         [dirAt, size](std::string* f) { Poke(f, dirAt + tambyfmt::kDirLength, size, 4); }},
        {"object length wrapping",
         [dirAt](std::string* f) { Poke(f, dirAt + tambyfmt::kDirLength, 0xFFFFFFF0, 4); }},
        {"object id zero", [dirAt](std::string* f) { Poke(f, dirAt + tambyfmt::kDirId, 0, 4); }},
        {"object ids twice",
         [dirAt, &good](std::string* f) {
             // Gives the second directory entry the id of the first.
             DWORD first = 0;
             tambyfmt::ByteReader(good.data(), good.size()).DwordAt(dirAt, &first);
             Poke(f, dirAt + tambyfmt::kDirEntrySize + tambyfmt::kDirId, first, 4);
         }},
        {"unknown object class", [dirAt](std::string* f) { Poke(f, dirAt + tambyfmt::kDirClass, 0x1234, 2); }},
        {"names beyond the file", [size](std::string* f) { Poke(f, tambyfmt::kHeaderNamesLength, size, 4); }},
        {"name count beyond the names", [](std::string* f) { Poke(f, tambyfmt::kHeaderNamesCount, 3, 4); }},
        {"name of an unknown note", [namesAt](std::string* f) { Poke(f, namesAt, 0x999, 4); }},
        {"name too long", [namesAt](std::string* f) { Poke(f, namesAt + 6, 0xFFFF, 2); }},
        {"special of an unknown object",
         [&good](std::string* f) {
             DWORD at = 0;
             tambyfmt::ByteReader(good.data(), good.size()).DwordAt(tambyfmt::kHeaderSpecialsOffset, &at);
             // Puts an id that no object has into the fourth dword of the specials table, 12 bytes
             // in.
             Poke(f, at + 4 * 3, 0x999, 4);
         }},
        {"specials beyond the file", [size](std::string* f) { Poke(f, tambyfmt::kHeaderSpecialsOffset, size - 8, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the good bytes again, so damage never adds up from case to case.
        std::string damaged = good;
        c.damage(&damaged);
        // WriteBytes shares the file with nobody, so this also fails if the refused open of the
        // previous case left the file open.
        ASSERT_TRUE(support::WriteBytes(folder.Data("damaged.tdb"), damaged));
        STATUS status = Open("damaged.tdb");
        EXPECT_EQ(TAMBY_ERR_CORRUPT, status);
    }
}

// Damage inside a note or an index shows when that object is read.
TEST_F(TambylibDatabase, DamagedObjectsAreRefusedWhenRead)
{
    const std::string good = support::ReadBytes(folder.Data("sales.tdb"));
    const DWORD note = ObjectAt(good, tambyfmt::kClassViewNote);
    const DWORD index = ObjectAt(good, tambyfmt::kClassViewIndex);
    // This offset counts from the start of the index, not of the file, so the cases below add
    // index to it; entry already is a position in the file.
    DWORD offsetsAt = 0;
    tambyfmt::ByteReader(good.data(), good.size()).DwordAt(index + tambyfmt::kIndexOffsetsAt, &offsetsAt);
    const DWORD entry = index + tambyfmt::kIndexHead;  // the first entry
    // The step at which a case's damage must show. The other steps must still succeed: a damaged
    // note, for example, does not keep the index from opening or being read.
    enum Step { kNoteOpen, kIndexOpen, kRead };
    // An item value of 1 byte has no room for its data type. For entry offsets, one case points
    // the first entry at the offset table itself and the other at byte 2, inside the index head.
    // The words at kEntryHead + 0, + 2 and + 4 are the summary's length, its value count and the
    // first value's length, changed one at a time in the last four cases.
    struct Case {
        const char* name;
        Step fails;
        std::function<void(std::string*)> damage;
    } cases[] = {
        {"item count beyond the note", kNoteOpen, [note](std::string* f) { Poke(f, note, 50, 2); }},
        {"item value beyond the note", kNoteOpen,
         [note](std::string* f) { Poke(f, note + tambyfmt::kNoteHead + 4, 0x7FFFFFFF, 4); }},
        {"item value without a data type", kNoteOpen,
         [note](std::string* f) { Poke(f, note + tambyfmt::kNoteHead + 4, 1, 4); }},
        {"index magic", kIndexOpen, [index](std::string* f) { (*f)[index] = 'X'; }},
        {"index count beyond its offsets", kIndexOpen,
         [index](std::string* f) { Poke(f, index + tambyfmt::kIndexCount, 1000, 4); }},
        {"index offsets beyond the object", kIndexOpen,
         [index](std::string* f) { Poke(f, index + tambyfmt::kIndexOffsetsAt, 0x00FFFFFF, 4); }},
        {"entries after their offsets", kIndexOpen,
         [index](std::string* f) { Poke(f, index + tambyfmt::kIndexEntriesAt, 0x00FFFFF0, 4); }},
        {"entry offset outside the entries", kRead,
         [index, offsetsAt](std::string* f) { Poke(f, index + offsetsAt, offsetsAt, 4); }},
        {"entry offset inside the index head", kRead,
         [index, offsetsAt](std::string* f) { Poke(f, index + offsetsAt, 2, 4); }},
        {"summary shorter than its head", kRead,
         [entry](std::string* f) { Poke(f, entry + tambyfmt::kEntryHead, 3, 2); }},
        {"summary running past the entries", kRead,
         [entry](std::string* f) { Poke(f, entry + tambyfmt::kEntryHead, 0xFFF0, 2); }},
        {"value count beyond the summary", kRead,
         [entry](std::string* f) { Poke(f, entry + tambyfmt::kEntryHead + 2, 0x7000, 2); }},
        {"value lengths not filling the summary", kRead,
         [entry](std::string* f) { Poke(f, entry + tambyfmt::kEntryHead + 4, 3, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        c.damage(&damaged);
        ASSERT_TRUE(support::WriteBytes(folder.Data("damaged.tdb"), damaged));
        DBHANDLE db = 0;
        // Has to succeed in every case: opening a database does not look inside its notes and
        // indexes.
        ASSERT_EQ(TAMBY_OK, TBXDbOpen("damaged.tdb", &db));
        NOTEID view = 0;
        ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "By Date", TAMBY_NOTE_CLASS_VIEW, &view));
        NOTEHANDLE opened = 0;
        STATUS noteStatus = TBXNoteOpen(db, view, 0, &opened);
        // Left open, the note would be counted in TearDown.
        if (noteStatus == TAMBY_OK)
            TBXNoteClose(opened);
        EXPECT_EQ(c.fails == kNoteOpen ? TAMBY_ERR_CORRUPT : TAMBY_OK, noteStatus);
        INDEXHANDLE handle = 0;
        // Tried even when the note was refused, to show that the damage stays with its own object.
        STATUS indexStatus = TBXIndexOpen(db, db, view, 0, &handle);
        EXPECT_EQ(c.fails == kIndexOpen ? TAMBY_ERR_CORRUPT : TAMBY_OK, indexStatus);
        if (indexStatus == TAMBY_OK) {
            // Starting from a zeroed position, the read takes in the first entry, which is the one
            // the kRead cases damage.
            TAMBY_POSITION position = {};
            MEMHANDLE buffer = 0;
            DWORD returned = 0;
            WORD signal = 0;
            STATUS read = TBXIndexReadEntries(handle, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT,
                                              TAMBY_RETURN_ALL, 0x2081, &buffer, &returned, &signal);
            EXPECT_EQ(c.fails == kRead ? TAMBY_ERR_CORRUPT : TAMBY_OK, read);
            // After a successful read the buffer belongs to the caller. A failed one must leave
            // the handle 0, so there is nothing to free.
            if (read == TAMBY_OK) {
                OSMemFree(buffer);
            } else {
                EXPECT_EQ(0u, buffer);
            }
            TBXIndexClose(handle);
        }
        // Releases damaged.tdb so that the next case can overwrite it.
        TBXDbClose(db);
    }
}
