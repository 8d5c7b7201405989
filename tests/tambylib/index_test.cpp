// View indexes: batching by EntriesPerRead and by bytes, read masks, the position the
// library advances, the more-entries signal, bad positions and arguments, and what
// reads cost in bytes read from the file.
#include <windows.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tambylib/format/bytereader.h"
#include "tests/support/libraryfixture.h"
#include "tests/support/scratch.h"

using libtest::ClientFolder;
using libtest::Session;

namespace {

// With all three bits set, an entry comes back as a 4-byte note id, a 2-byte level and then the
// summary table. The fixed offsets in the tests below, such as 6 for the start of the table, rest
// on this layout.
constexpr DWORD kFull = TAMBY_READ_NOTEID | TAMBY_READ_INDENT | TAMBY_READ_SUMMARY;  // 0x2081

// What one call of Next gave. The entries are a copy, so they stay usable after the library's
// block is gone; bytes stays empty when the read failed or returned no entry.
struct Read {
    STATUS status = 0;
    DWORD returned = 0;
    WORD signal = 0;
    std::string bytes;
};

class TambylibIndex : public ::testing::Test {
protected:
    // The fixture's own handles have to be closed before NothingHeld looks, because a test may end
    // with them still open.
    void TearDown() override
    {
        Close();
        EXPECT_TRUE(libtest::NothingHeld());
    }

    // Can be called with nothing open: a handle of 0 is skipped, and both are set to 0 afterwards,
    // so TearDown may follow a test that closed for itself. The index is closed before its
    // database. Clearing the position makes the next Open start reading at the first entry.
    void Close()
    {
        if (index) {
            EXPECT_EQ(TAMBY_OK, TBXIndexClose(index));
        }
        if (db) {
            EXPECT_EQ(TAMBY_OK, TBXDbClose(db));
        }
        index = 0;
        db = 0;
        position = TAMBY_POSITION{};
    }

    // Writes the views, starts the run time with the settings and opens the index of
    // the view named "V".
    void Open(const std::vector<tambywriter::View>& views, const std::string& settings = std::string())
    {
        // The settings and the database must be in the folder before the library starts again
        // below. Handles from an earlier Open must be closed by then, since db and index are
        // overwritten. A failing ASSERT leaves only this function; handles not yet reached stay 0
        // and Close skips them.
        folder.Settings(settings);
        tambywriter::Database database;
        database.views = views;
        ASSERT_TRUE(libtest::WriteDatabase(folder, "index.tdb", database));
        ASSERT_EQ(TAMBY_OK, session.status);
        TambyTerm();  // the settings take effect when the run time starts again
        ASSERT_EQ(TAMBY_OK, TambyInit());
        ASSERT_EQ(TAMBY_OK, TBXDbOpen("index.tdb", &db));
        ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "V", TAMBY_NOTE_CLASS_VIEW, &view));
        ASSERT_EQ(TAMBY_OK, TBXIndexOpen(db, db, view, 0, &index));
    }

    // Makes one read from the member position, which the library moves on, so repeated calls walk
    // through the index. The defaults ask for whole entries, as many as one read gives.
    Read Next(DWORD mask = kFull, DWORD returnCount = TAMBY_RETURN_ALL, DWORD skip = 1)
    {
        Read read;
        // A value other than 0, so that the check for 0 below proves the library cleared the
        // handle when it has nothing to return.
        MEMHANDLE buffer = 0x55;
        read.status = TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, skip, TAMBY_NAVIGATE_NEXT,
                                          returnCount, mask, &buffer, &read.returned, &read.signal);
        if (read.status != TAMBY_OK || read.returned == 0) {
            EXPECT_EQ(0u, buffer);
            return read;
        }
        EXPECT_NE(0u, buffer);
        libtest::Locked block(buffer);
        size_t size = 0;
        // The call reports a count of entries, not of bytes, so the length is found by walking
        // them. The id and level are added first, which puts size at the summary table; its first
        // word is the table's own length, that word included. A table of 16 bytes under kFull
        // therefore moves size on by 4 + 2 + 16 = 22.
        for (DWORD i = 0; i < read.returned; ++i) {
            size += (mask & TAMBY_READ_NOTEID ? 4 : 0) + (mask & TAMBY_READ_INDENT ? 2 : 0);
            if (mask & TAMBY_READ_SUMMARY)
                size += tambyfmt::WordAt(block.bytes, size);
        }
        read.bytes.assign(reinterpret_cast<char*>(block.bytes), size);
        return read;
    }

    // Reads to the end; the count of every read.
    std::vector<DWORD> Batches(DWORD mask = kFull, DWORD returnCount = TAMBY_RETURN_ALL)
    {
        std::vector<DWORD> batches;
        DWORD total = 0;
        // The bound ends the loop even if the library went on returning entries and signalling
        // more.
        for (int guard = 0; guard < 100000; ++guard) {
            Read read = Next(mask, returnCount);
            EXPECT_EQ(TAMBY_OK, read.status);
            if (read.status != TAMBY_OK || read.returned == 0)
                break;
            total += read.returned;
            batches.push_back(read.returned);
            EXPECT_EQ(total, position.tumbler[0]);
            if (!(read.signal & TAMBY_SIGNAL_MORE))
                break;
        }
        return batches;
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // session starts and until after it ends.
    ClientFolder folder{"index"};
    Session session;
    DBHANDLE db = 0;
    NOTEID view = 0;
    INDEXHANDLE index = 0;
    // All zero means before the first entry: a read that skips 1 from here begins with entry 1.
    TAMBY_POSITION position = {};
};

// One column of text, with the same length in each entry, so that the size of a batch follows from
// the count alone. The letter changes from entry to entry and comes round again after 26.
tambywriter::View TextView(DWORD count, size_t textBytes)
{
    tambywriter::View view;
    view.name = "V";
    view.columns.resize(1);
    for (DWORD i = 0; i < count; ++i) {
        tambywriter::Entry entry;
        entry.values.push_back(tambywriter::Value::Text(std::string(textBytes, static_cast<char>('a' + i % 26))));
        view.entries.push_back(entry);
    }
    return view;
}

// A running count, so tests take it before and after a read and compare the difference.
DWORD FileBytesRead() { return libtest::Diagnostics().fileBytes; }

// A last of 0 adds nothing: Repeat(1, 3) is {1, 1, 1}, while Repeat(5, 2, 1) is {5, 5, 1}.
std::vector<DWORD> Repeat(DWORD value, size_t times, DWORD last = 0)
{
    std::vector<DWORD> out(times, value);
    if (last)
        out.push_back(last);
    return out;
}

}  // namespace

TEST_F(TambylibIndex, EntriesPerReadBatches)
{
    struct Case {
        const char* settings;
        std::vector<DWORD> batches;
    } cases[] = {
        {"EntriesPerRead=1\r\n", Repeat(1, 10)},
        {"EntriesPerRead=3\r\n", {3, 3, 3, 1}},
        {"EntriesPerRead=10\r\n", {10}},
        {"", {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each case needs a fresh start of the run time for its settings, so what the case before
        // opened is closed first.
        Close();
        Open({libtest::NumberView("V", 10, 3)}, c.settings);
        EXPECT_EQ(c.batches, Batches());
        EXPECT_EQ(10u, position.tumbler[0]);
        Read after = Next();  // nothing follows the last entry
        EXPECT_EQ(TAMBY_OK, after.status);
        EXPECT_EQ(0u, after.returned);
        EXPECT_EQ(0, after.signal);
        EXPECT_EQ(10u, position.tumbler[0]);
    }
}

TEST_F(TambylibIndex, DefaultReadHoldsWholeEntriesUpTo64KiB)
{
    // 10 016 bytes an entry with mask 0x2081: six fit in 64 KiB, a seventh does not.
    Open({TextView(20, 10000)});
    EXPECT_EQ((std::vector<DWORD>{6, 6, 6, 2}), Batches());
}

TEST_F(TambylibIndex, AnEntryLargerThanOneReadComesAlone)
{
    // 4 bytes of table head, 2 for the one length and 2 for the type make 65 527 + 8 = 65 535, the
    // most the table's length word can hold. With id and level the entry takes 65 541 bytes, more
    // than the 65 536 of a normal read, and must still be returned.
    Open({TextView(3, 65527)});  // a summary table of 65 535 bytes
    EXPECT_EQ(Repeat(1, 3), Batches());
}

TEST_F(TambylibIndex, NoteIdsOnlyWithMaskOne)
{
    Open({libtest::NumberView("V", 20000, 4)});
    Read first = Next(TAMBY_READ_NOTEID);
    ASSERT_EQ(TAMBY_OK, first.status);
    EXPECT_EQ(16384u, first.returned);  // 4 bytes an entry in 64 KiB
    EXPECT_EQ(4u * first.returned, first.bytes.size());
    EXPECT_TRUE(first.signal & TAMBY_SIGNAL_MORE);
    Read second = Next(TAMBY_READ_NOTEID);
    EXPECT_EQ(20000u - 16384u, second.returned);
    EXPECT_EQ(0, second.signal);
    DWORD a = 0, b = 0;
    // With mask 1 the ids lie back to back, so the second one starts at byte 4. Two different ids
    // show that the read moves on from entry to entry.
    tambyfmt::ByteReader(first.bytes.data(), first.bytes.size()).DwordAt(0, &a);
    tambyfmt::ByteReader(first.bytes.data(), first.bytes.size()).DwordAt(4, &b);
    EXPECT_NE(a, b);
}

TEST_F(TambylibIndex, ReturnCountIsHonoured)
{
    // All ten entries would fit in one read, so the batches of 4, 4 and 2 come from the count
    // passed in.
    Open({libtest::NumberView("V", 10, 1)});
    EXPECT_EQ((std::vector<DWORD>{4, 4, 2}), Batches(kFull, 4));
}

TEST_F(TambylibIndex, EveryValueKindComesBackAsWritten)
{
    tambywriter::View written;
    written.name = "V";
    written.columns.resize(8);
    tambywriter::Entry top;
    top.values = {
        tambywriter::Value::Number(12.5),
        tambywriter::Value::Time({20261222, (14 * 3600 + 27 * 60 + 1) * 100}),
        tambywriter::Value::Time({20261222, TAMBY_TIME_NONE}),
        tambywriter::Value::Text("売上"),
        tambywriter::Value::TextList({"ab", "cd"}),
        tambywriter::Value::Empty(),
        tambywriter::Value::Null(),
        tambywriter::Value::Raw(0x1234, "\x01\x02"),
    };
    tambywriter::Entry child;
    child.level = 2;
    // Two values in a view of eight columns: an entry may hold fewer values than there are
    // columns.
    child.values = {tambywriter::Value::Null(), tambywriter::Value::Text("x")};
    written.entries = {top, child};
    Open({written});
    Read read = Next();
    ASSERT_EQ(TAMBY_OK, read.status);
    ASSERT_EQ(2u, read.returned);
    std::string expected, encoded;
    DWORD ids[2] = {};
    // EncodeEntry needs the note ids, so they are taken from the bytes read. The second id lies
    // right behind the first entry, whose length is known only once that entry has been encoded;
    // hence the order of these steps.
    tambyfmt::ByteReader(read.bytes.data(), read.bytes.size()).DwordAt(0, &ids[0]);
    tambywriter::Error error;
    ASSERT_TRUE(tambywriter::EncodeEntry(top, ids[0], &encoded, &error));
    expected += encoded;
    tambyfmt::ByteReader(read.bytes.data(), read.bytes.size()).DwordAt(encoded.size(), &ids[1]);
    ASSERT_TRUE(tambywriter::EncodeEntry(child, ids[1], &encoded, &error));
    expected += encoded;
    EXPECT_EQ(expected, read.bytes);
    // By now encoded holds the child, so the difference is where the child begins; 4 bytes further
    // on, past its id, stands its level.
    EXPECT_EQ(2, tambyfmt::WordAt(reinterpret_cast<const BYTE*>(read.bytes.data()), expected.size() - encoded.size() + 4));
}

TEST_F(TambylibIndex, SkipCountsFromThePosition)
{
    // One entry per read, so the position after a read is the ordinal of the entry returned.
    Open({libtest::NumberView("V", 10, 1)}, "EntriesPerRead=1\r\n");
    struct Case {
        DWORD from;
        DWORD skip;
        DWORD expected;  // ordinal of the entry returned, 0 for none
    } cases[] = {
        {0, 1, 1}, {0, 0, 1}, {0, 3, 3}, {5, 1, 6}, {5, 0, 5}, {9, 1, 10}, {10, 1, 0}, {8, 5, 0}, {3, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.skip);
        position = TAMBY_POSITION{};
        position.tumbler[0] = c.from;
        position.tumbler[5] = 0xDEAD;  // only the first position counts
        Read read = Next(kFull, TAMBY_RETURN_ALL, c.skip);
        ASSERT_EQ(TAMBY_OK, read.status);
        EXPECT_EQ(c.expected ? 1u : 0u, read.returned);
        // A read that finds nothing leaves the position where it was.
        EXPECT_EQ(c.expected ? c.expected : c.from, position.tumbler[0]);
        if (c.expected) {
            double number = 0;
            memcpy(&number, read.bytes.data() + 6 + 4 + 2 + 2, 8);  // id, level, table head, one length, type
            // The entries hold 0, 1000, 2000 and so on, so entry 6 must hold 5000.
            EXPECT_EQ((c.expected - 1) * 1000.0, number);
        }
    }
}

TEST_F(TambylibIndex, EmptyViewReturnsNothing)
{
    Open({libtest::NumberView("V", 0, 2)});
    Read read = Next();
    EXPECT_EQ(TAMBY_OK, read.status);
    EXPECT_EQ(0u, read.returned);
    EXPECT_EQ(0, read.signal);
}

TEST_F(TambylibIndex, BadPositionsAndArgumentsAreRefused)
{
    Open({libtest::NumberView("V", 10, 1)});
    MEMHANDLE buffer = 0;
    DWORD returned = 0;
    WORD signal = 0;
    auto read = [&](TAMBY_POSITION* at, WORD skipNavigate, WORD returnNavigate, DWORD mask) {
        return TBXIndexReadEntries(index, at, skipNavigate, 1, returnNavigate, TAMBY_RETURN_ALL, mask, &buffer,
                                   &returned, &signal);
    };
    TAMBY_POSITION beyond = {};
    // One past what is allowed: with ten entries a position of 10 is still valid and simply has
    // nothing after it.
    beyond.tumbler[0] = 11;
    TAMBY_POSITION deeper = {};
    deeper.level = 1;
    struct Case {
        const char* name;
        TAMBY_POSITION* at;
        WORD skipNavigate, returnNavigate;
        DWORD mask;
        STATUS expected;
    } cases[] = {
        {"position beyond the index", &beyond, 43, 43, kFull, TAMBY_ERR_RANGE},
        {"position of another level", &deeper, 43, 43, kFull, TAMBY_ERR_BAD_PARAM},
        {"no position", nullptr, 43, 43, kFull, TAMBY_ERR_BAD_PARAM},
        {"other skip navigation", &position, 1, 43, kFull, TAMBY_ERR_NOT_SUPPORTED},
        {"other return navigation", &position, 43, 44, kFull, TAMBY_ERR_NOT_SUPPORTED},
        {"unknown mask bit", &position, 43, 43, kFull | 0x0004, TAMBY_ERR_NOT_SUPPORTED},
        {"empty mask", &position, 43, 43, 0, TAMBY_ERR_BAD_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that a handle of 0 afterwards was written by the refused
        // call.
        buffer = 0x55;
        EXPECT_EQ(c.expected, read(c.at, c.skipNavigate, c.returnNavigate, c.mask));
        EXPECT_EQ(0u, buffer);
    }
    EXPECT_EQ(TAMBY_OK, TBXIndexUpdate(index));
    INDEXHANDLE other = 0;
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXIndexOpen(db, db, 0x999, 0, &other));
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXIndexOpen(db, db, view, 1, &other));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXIndexOpen(db, db + 4, view, 0, &other));
    ASSERT_EQ(TAMBY_OK, TBXIndexOpen(db, db, view, 0, &other));
    EXPECT_EQ(TAMBY_OK, TBXIndexClose(other));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXIndexClose(other));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXIndexUpdate(other));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXIndexReadEntries(other, &position, 43, 1, 43, 1, kFull, &buffer, &returned,
                                                        &signal));
    // The four are the open with db + 4 and the second close, the update and the read on the
    // closed index. Calls refused for their arguments or for an unknown view are not counted here.
    EXPECT_EQ("bad handles 4", libtest::TakeRefused());
}

// The largest view the importer takes: 65 535 entries of 256 values (34 MB of index).
TEST_F(TambylibIndex, LargestViewReadsToTheEnd)
{
    constexpr DWORD kEntries = 65535;
    constexpr int kValues = 256;
    tambywriter::View large;
    large.name = "V";
    large.columns.resize(kValues);
    large.generatedCount = kEntries;
    // Entries are made on request by number, so the test does not hold 65 535 times 256 values in
    // a list. The last value is the only one that is not null, and it carries the entry's number
    // from 0.
    large.generate = [](DWORD i, tambywriter::Entry* entry) {
        entry->values.assign(kValues, tambywriter::Value::Null());
        entry->values.back() = tambywriter::Value::Number(i);
    };
    Open({large});
    DWORD total = 0;
    for (DWORD count : Batches(TAMBY_READ_NOTEID))
        total += count;
    EXPECT_EQ(kEntries, total);
    position = TAMBY_POSITION{};
    // One before the end, so that the default skip of 1 lands on the last entry and a single read
    // checks it.
    position.tumbler[0] = kEntries - 1;
    Read last = Next();
    ASSERT_EQ(TAMBY_OK, last.status);
    ASSERT_EQ(1u, last.returned);
    const BYTE* table = reinterpret_cast<const BYTE*>(last.bytes.data()) + 6;
    ASSERT_EQ(kValues, tambyfmt::WordAt(table, 2));
    double number = 0;
    // Past the 4-byte head come 256 lengths of 2 bytes, then the values. The 255 nulls take up no
    // bytes there, so the number's type stands at 516 and the number itself at 518.
    memcpy(&number, table + 4 + 2 * kValues + 2, 8);
    EXPECT_EQ(kEntries - 1.0, number);
}

// Small batches return the same bytes as the default ones and, like them, read each
// byte of the file once: the entries vary in size so that they straddle the library's
// reads of the file at many places.
TEST_F(TambylibIndex, SmallBatchesReturnTheSameEntriesAndReadTheFileOnce)
{
    tambywriter::View varied;
    varied.name = "V";
    varied.columns.resize(2);
    varied.generatedCount = 1500;
    varied.generate = [](DWORD i, tambywriter::Entry* entry) {
        entry->level = i % 3 == 0 ? 0 : 1;
        // The multiplier scatters the text lengths between 0 and 2999: entries 0 to 3 get 0, 1919,
        // 838 and 2757 bytes.
        entry->values = {tambywriter::Value::Number(i),
                         tambywriter::Value::Text(std::string((i * 7919) % 3000, static_cast<char>('a' + i % 26)))};
    };
    std::string expected;
    for (const char* settings : {"", "EntriesPerRead=1\r\n", "EntriesPerRead=3\r\n", "EntriesPerRead=100\r\n"}) {
        SCOPED_TRACE(settings);
        Close();
        Open({varied}, settings);
        const size_t fileSize = support::ReadBytes(folder.Data("index.tdb")).size();
        // Taken after Open, so that only what reading the entries costs is measured against the
        // size of the file.
        const DWORD before = FileBytesRead();
        std::string bytes;
        // The bound lies above the 1500 reads that one entry per read needs.
        for (int guard = 0; guard < 2000; ++guard) {
            Read read = Next();
            ASSERT_EQ(TAMBY_OK, read.status);
            bytes += read.bytes;
            if (!(read.signal & TAMBY_SIGNAL_MORE))
                break;
        }
        EXPECT_EQ(1500u, position.tumbler[0]);
        EXPECT_LE(FileBytesRead() - before, fileSize);
        // The first pass, with default settings, supplies the bytes that the smaller batches are
        // compared with.
        if (expected.empty())
            expected = bytes;
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the long
        // strings themselves.
        EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes, " << expected.size() << " expected";
    }
}

// A small read at a fresh position reads about what it returns, not a large window.
TEST_F(TambylibIndex, ASmallReadReadsLittleOfTheFile)
{
    constexpr DWORD kSlack = 16 * 1024;  // a few pages of the file
    for (const char* settings : {"EntriesPerRead=1\r\n", "EntriesPerRead=3\r\n"}) {
        SCOPED_TRACE(settings);
        Close();
        Open({libtest::NumberView("V", 20000, 1)}, settings);
        // Starts in the middle of the index, far from anything read at its beginning.
        position.tumbler[0] = 10000;
        const DWORD before = FileBytesRead();
        Read read = Next();
        ASSERT_EQ(TAMBY_OK, read.status);
        ASSERT_NE(0u, read.returned);
        // An entry here takes 22 bytes, so three entries allow 66 bytes plus the slack, 16 450 in
        // all.
        EXPECT_LE(FileBytesRead() - before, read.bytes.size() + kSlack);
    }
}
