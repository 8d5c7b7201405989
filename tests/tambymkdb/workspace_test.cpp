// Workspace files from JSON: the workspace object (special object 18) in the layouts of
// versions 7, 8 and 9, read back byte by byte through the client library.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/client/tambyapi.h"
#include "tambylib/format/bytereader.h"
#include "tests/support/fixture.h"
#include "tests/support/libraryfixture.h"
#include "tests/support/scratch.h"

namespace {

// Builds workspace files from JSON and checks the stored object at fixed byte offsets. Object
// writes desktop.dsk, opens it through the client library, finds the object's size by probing and
// returns its bytes as a string, which Word and Field then read. The layout under test is a
// 58-byte header, 40 bytes for each page and then the database records, 828 bytes each, or 452 in
// version 7. Object closes the file before it returns, and TearDown checks that nothing is still
// held.
class TambymkdbWorkspace : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TAMBY_OK, session.status); }
    void TearDown() override { EXPECT_TRUE(libtest::NothingHeld()); }

    // The whole workspace object of the file built from json.
    std::string Object(const std::string& json)
    {
        std::string message;
        EXPECT_TRUE(support::BuildDatabase(folder.Data("desktop.dsk"), json, &message)) << message;
        DBHANDLE db = 0;
        EXPECT_EQ(TAMBY_OK, TBXDbOpen("desktop.dsk", &db));
        NOTEID id = 0;
        EXPECT_EQ(TAMBY_OK, TBXDbGetSpecialNoteID(db, TAMBY_SPECIAL_WORKSPACE, &id));
        // Probe the object's size: reads beyond it fail.
        DWORD size = 0;
        MEMHANDLE memory = 0;
        // Builds the size from its highest bit down, adding a step whenever the last byte it would
        // cover can be read. For 60 bytes the steps 32, 16, 8 and 4 succeed (32, 48, 56, 60),
        // while 2 and 1 ask for the bytes at 61 and 60 and fail. Sizes up to 2^21 - 1 can be
        // found.
        for (DWORD step = 1 << 20; step > 0; step >>= 1) {
            if (TBXDbReadObject(db, id, size + step - 1, 1, &memory) == TAMBY_OK) {
                OSMemFree(memory);
                size += step;
            }
        }
        std::string bytes;
        if (TBXDbReadObject(db, id, 0, size, &memory) == TAMBY_OK) {
            bytes.assign(static_cast<char*>(OSLockObject(memory)), size);
            OSUnlockObject(memory);
            OSMemFree(memory);
        }
        TBXDbClose(db);
        return bytes;
    }

    libtest::ClientFolder folder{"workspace"};
    libtest::Session session;
};

WORD Word(const std::string& object, size_t at)
{
    // Past the end it gives 0xEEEE, which no test expects, so a short object fails the comparison
    // and is not read out of bounds.
    return at + 2 <= object.size() ? tambyfmt::WordAt(reinterpret_cast<const BYTE*>(object.data()), at) : 0xEEEE;
}

// The text of a field: its bytes up to the first NUL or the field's end.
std::string Field(const std::string& object, size_t at, size_t size)
{
    std::string field = object.substr(at, size);
    return field.substr(0, field.find('\0'));
}

}  // namespace

TEST_F(TambymkdbWorkspace, Version8And9StoreTheComposedPath)
{
    for (int version : {8, 9}) {
        SCOPED_TRACE(version);
        std::string o = Object(R"({"kind": "workspace", "version": )" + std::to_string(version) + R"(,
            "pages": [{"name": "営業"}, {"named": false, "name": "ignored"}, {}],
            "databases": [{"page": 1, "title": "日報", "server": "srv01", "file": "sales\\daily.tdb"},
                          {"title": "local", "file": "C:\\db\\local.tdb"}]})");
        // Three pages put the databases at 178, and two records of 828 bytes bring the object to
        // 1834.
        const size_t dbs = 58 + 3 * 40;
        ASSERT_EQ(dbs + 2 * 828, o.size());
        EXPECT_EQ(version, Word(o, 0));
        EXPECT_EQ(0x5444, Word(o, 4));
        EXPECT_EQ("DT", o.substr(4, 2));
        EXPECT_EQ(2, Word(o, 12));
        EXPECT_EQ(3, Word(o, 18));
        EXPECT_EQ(1, Word(o, 58 + 6));
        EXPECT_EQ("営業", Field(o, 58 + 8, 32));
        EXPECT_EQ(0, Word(o, 98 + 6));
        // A false "named" clears the flag, but the name is stored all the same.
        EXPECT_EQ("ignored", Field(o, 98 + 8, 32));
        EXPECT_EQ(0, Word(o, 138 + 6));  // no name: not named
        EXPECT_EQ(1, o[dbs + 6]);
        // Server and file are joined by two colons; without a server, as in the second record, the
        // file stands alone.
        EXPECT_EQ("srv01::sales\\daily.tdb", Field(o, dbs + 9, 100));
        EXPECT_EQ("日報", Field(o, dbs + 109, 33));
        EXPECT_EQ(0, o[dbs + 828 + 6]);
        EXPECT_EQ("C:\\db\\local.tdb", Field(o, dbs + 828 + 9, 100));
        EXPECT_EQ("local", Field(o, dbs + 828 + 109, 33));
    }
}

TEST_F(TambymkdbWorkspace, Version7StoresServerAndFileApart)
{
    std::string o = Object(R"({"kind": "workspace", "version": 7, "pages": [{"name": "p"}],
        "databases": [{"page": 0, "title": "日報", "server": "srv01", "file": "sales\\daily.tdb"}]})");
    const size_t at = 58 + 40;
    // The file starts at 10, one byte later than in versions 8 and 9, and the server's 34 bytes
    // from 418 end the record at 452.
    ASSERT_EQ(at + 452, o.size());
    EXPECT_EQ(7, Word(o, 0));
    EXPECT_EQ("sales\\daily.tdb", Field(o, at + 10, 100));
    EXPECT_EQ("日報", Field(o, at + 110, 33));
    EXPECT_EQ("srv01", Field(o, at + 418, 34));
}

TEST_F(TambymkdbWorkspace, TextsAreCutToTheirFieldsAtWholeCharacters)
{
    std::string title33(33, 't');
    std::string o = Object(R"({"kind": "workspace", "pages": [{"name": ")" + std::string(40, 'n') + R"("}],
        "databases": [{"title": ")" + title33 + R"(x", "file": "あいうえおかきくけこさしすせそ"}]})");
    const size_t at = 58 + 40;
    EXPECT_EQ(std::string(32, 'n'), Field(o, 58 + 8, 32));
    EXPECT_EQ(title33, Field(o, at + 109, 33));  // fills the field: no terminator
    // The title given has 34 bytes. 109 + 33 = 142 is the first byte after the field, so a zero
    // here shows that the x did not spill over.
    EXPECT_EQ(0, o[at + 142]);
    // 45 bytes of three-byte characters in a 100-byte field fit whole.
    EXPECT_EQ("あいうえおかきくけこさしすせそ", Field(o, at + 9, 100));

    std::string cut = Object(R"({"kind": "workspace", "pages": [{"name": "あいうえおかきくけこさ"}]})");
    EXPECT_EQ("あいうえおかきくけこ", Field(cut, 58 + 8, 32));  // 33 bytes: the eleventh does not fit
}

TEST_F(TambymkdbWorkspace, OddVersionsAndSignaturesAreWrittenAsGiven)
{
    std::string empty = Object(R"({"kind": "workspace"})");
    EXPECT_EQ(60u, empty.size());  // padded to the header the reader reads
    EXPECT_EQ(8, Word(empty, 0));
    EXPECT_EQ(0, Word(empty, 18));
    std::string odd = Object(R"({"kind": "workspace", "version": 10, "signature": 17492,
        "databases": [{"title": "t", "file": "f"}]})");
    EXPECT_EQ(10, Word(odd, 0));
    // 17492 is 0x4454, the default signature with its two bytes swapped.
    EXPECT_EQ(0x4454, Word(odd, 4));
    // Version 10 gets the 828-byte record too, and an object with a database needs no padding.
    EXPECT_EQ(58u + 828u, odd.size());
}
