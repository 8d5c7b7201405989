// ini: profile files that are missing, held read-only, with empty values, long keys
// and key lists larger than one read.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/foundation/ini.h"
#include "tests/support/scratch.h"

namespace {

// Each test gets its own scratch directory and a profile that is constructed but not yet
// initialised. Open covers the usual case of a file that exists and can be written; tests about a
// missing or a held file set path themselves and call iniInitialize directly. Keys turns the
// first/next pair of the enumeration into a vector, so order, cuts and omissions are compared in
// one expression. The profile is terminated before its directory is deleted.
class CorvaneFoundationIni : public ::testing::Test {
protected:
    void SetUp() override { dir = support::ScratchDir("ini"); }
    void TearDown() override
    {
        // The result is not checked: a test that stopped before initialising leaves a profile on
        // which iniTerminate returns 0.
        profile.iniTerminate();
        support::RemoveTree(dir);
    }
    // Writes the file (CP932 bytes) and initialises profile on it.
    void Open(const std::string& name, const std::string& content)
    {
        path = dir + "\\" + name;
        // A failed ASSERT leaves only this helper, not the calling test, so the test body still
        // runs on and reports its own failures.
        ASSERT_TRUE(support::WriteBytes(path, content));
        ASSERT_EQ(1, profile.iniInitialize(const_cast<char*>(path.c_str())));
    }
    std::vector<std::string> Keys(const char* section)
    {
        std::vector<std::string> keys;
        char key[INI_KEY_SIZE];
        // The buffer is reused for each key, so push_back has to copy it into a string before the
        // next call. A refused first call ends the loop at once, which makes an empty, a missing
        // and a null section all come out as an empty vector.
        for (int more = profile.iniFirstEntry(section, key); more; more = profile.iniNextEntry(key))
            keys.push_back(key);
        return keys;
    }

    std::string dir;
    std::string path;
    ini profile;
};

}  // namespace

TEST(CorvaneFoundationIniLifecycle, InitializeChecks)
{
    ini fresh;
    EXPECT_EQ(0, fresh.Validate());
    EXPECT_EQ(0, fresh.iniInitialize(nullptr));
    EXPECT_EQ(0, fresh.iniTerminate());  // never initialised
    EXPECT_EQ(0, fresh.iniInitialize(const_cast<char*>("")));
    char value[INI_VALUE_SIZE];
    // After the refused initialisations the object holds no file name, so reading and writing are
    // refused as well.
    EXPECT_EQ(0, fresh.iniGetEntry("s", "k", value));
    EXPECT_EQ(0, fresh.iniSetEntry("s", "k", "v"));

    // A name that does not fit the name buffer is refused.
    const std::string longName = "C:\\" + std::string(PATH_BUFFER_SIZE, 'x') + ".ini";
    // The name is PATH_BUFFER_SIZE + 7 bytes long before its terminator, so it exceeds the buffer
    // whatever the constant is.
    ini tooLong;
    EXPECT_EQ(0, tooLong.iniInitialize(const_cast<char*>(longName.c_str())));
    EXPECT_EQ(0, tooLong.Validate());

    // A name already held stays after a null one.
    ini named;
    // Neither the directory nor the file has to exist: initialising accepts a name that nothing
    // has been written to yet.
    ASSERT_EQ(1, named.iniInitialize(const_cast<char*>("C:\\nowhere\\none.ini")));
    EXPECT_EQ(1, named.iniInitialize(nullptr));
    EXPECT_EQ(1, named.iniTerminate());
}

TEST_F(CorvaneFoundationIni, MissingFileIsCreatedByTheFirstWrite)
{
    path = dir + "\\new.ini";
    ASSERT_EQ(1, profile.iniInitialize(const_cast<char*>(path.c_str())));
    // Initialising does not create the file; only the write below does.
    EXPECT_FALSE(support::FileExists(path));
    char value[INI_VALUE_SIZE] = "";
    EXPECT_EQ(0, profile.iniGetEntry("Tamby", "Path", value));
    EXPECT_EQ(1, profile.iniSetEntry("Tamby", "Path", "C:\\tamby"));
    EXPECT_TRUE(support::FileExists(path));
    EXPECT_EQ(1, profile.iniGetEntry("Tamby", "Path", value));
    EXPECT_STREQ("C:\\tamby", value);
}

TEST_F(CorvaneFoundationIni, GetEntry)
{
    Open("values.ini", "[S]\r\nfull=value\r\nempty=\r\nspaced = two words \r\n"
                       "long=" + std::string(300, 'v') + "\r\n");
    // An empty value and a missing key cannot be told apart: both return 0 and leave an empty
    // string. Blanks around a value are dropped but the one inside stays, and the 300-byte value
    // is cut to leave room for the terminator.
    struct Case { const char* key; int result; std::string value; } cases[] = {
        {"full", 1, "value"},
        {"empty", 0, ""},
        {"missing", 0, ""},
        {"spaced", 1, "two words"},
        {"long", 1, std::string(INI_VALUE_SIZE - 1, 'v')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        char value[INI_VALUE_SIZE + 8];
        // The fill shows whether a call that returns 0 still writes its empty string; if it did
        // not, the comparison would meet the X bytes.
        memset(value, 'X', sizeof value);
        EXPECT_EQ(c.result, profile.iniGetEntry("S", c.key, value));
        EXPECT_EQ(c.value, std::string(value));
    }
    char value[INI_VALUE_SIZE];
    // The key exists, so the null buffer alone causes the refusal; in the next line the key exists
    // only in another section.
    EXPECT_EQ(0, profile.iniGetEntry("S", "full", nullptr));
    EXPECT_EQ(0, profile.iniGetEntry("Other", "full", value));
}

TEST_F(CorvaneFoundationIni, WritesAndDeletes)
{
    Open("edit.ini", "[A]\r\none=1\r\ntwo=2\r\n[B]\r\nthree=3\r\n");
    char value[INI_VALUE_SIZE];
    EXPECT_EQ(1, profile.iniSetEntry("A", "one", "uno"));
    EXPECT_EQ(1, profile.iniGetEntry("A", "one", value));
    EXPECT_STREQ("uno", value);
    EXPECT_EQ(1, profile.iniDeleteEntry("A", "two"));
    EXPECT_EQ(0, profile.iniGetEntry("A", "two", value));
    EXPECT_EQ(1, profile.iniDeleteSection("B"));
    EXPECT_EQ(0, profile.iniGetEntry("B", "three", value));
    // Enumeration has to agree with the reads above: the rewritten key is listed once and the
    // deleted one is gone.
    EXPECT_EQ(std::vector<std::string>{"one"}, Keys("A"));
}

TEST_F(CorvaneFoundationIni, FileHeldByAnotherOpenerIsReadOnly)
{
    path = dir + "\\held.ini";
    const std::string content = "[S]\r\nkey=value\r\n";
    ASSERT_TRUE(support::WriteBytes(path, content));
    // Readers may share it, writers may not: OpenFile(OF_READWRITE) is refused.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // Initialising succeeds although the file cannot be opened for writing. The read-only state is
    // settled here, so the handle must stay open until this call has returned.
    ASSERT_EQ(1, profile.iniInitialize(const_cast<char*>(path.c_str())));
    CloseHandle(held);

    // Refused by the object itself: the file could be written now.
    char value[INI_VALUE_SIZE];
    EXPECT_EQ(1, profile.iniGetEntry("S", "key", value));
    EXPECT_STREQ("value", value);
    EXPECT_EQ(0, profile.iniSetEntry("S", "key", "changed"));
    // A new key is refused just like a change to an existing one, and so are both kinds of
    // deletion below.
    EXPECT_EQ(0, profile.iniSetEntry("S", "added", "x"));
    EXPECT_EQ(0, profile.iniDeleteEntry("S", "key"));
    EXPECT_EQ(0, profile.iniDeleteSection("S"));
    EXPECT_EQ(content, support::ReadBytes(path));
    // The flag is kept by a second initialisation.
    EXPECT_EQ(1, profile.iniInitialize(const_cast<char*>(path.c_str())));
    // No handle blocks the file any more, so a second initialisation that decided afresh would let
    // this write through.
    EXPECT_EQ(0, profile.iniSetEntry("S", "key", "changed"));
    EXPECT_EQ(content, support::ReadBytes(path));
}

TEST_F(CorvaneFoundationIni, EnumeratesKeysCutAt63Bytes)
{
    const std::string key70(70, 'k');
    // CP932 keys: a trail byte of 0x5C ("表" 95 5C), half-width katakana.
    const std::string dbcs = "\x95\x5C\x8E\xA6";
    const std::string kana = "\xC3\xDE\xB0\xC0";
    // 62 single bytes then a double-byte character across the 63-byte limit.
    const std::string straddling = std::string(62, 'a') + "\x95\x5C" + "z";
    Open("keys.ini", "[Keys]\r\nfirst=1\r\n" + key70 + "=2\r\nafter=3\r\n" + dbcs + "=4\r\n" + kana +
                         "=5\r\n" + straddling + "=6\r\n[Empty]\r\n");
    // The 70-byte key is cut to 63 bytes and the key after it is still found whole. In the last
    // key the double-byte character takes bytes 63 and 64; a cut at 63 would keep its lead byte
    // alone, so the whole character goes and 62 bytes remain. The 0x5C trail byte in the fourth
    // key is not treated as a backslash.
    EXPECT_EQ((std::vector<std::string>{"first", key70.substr(0, 63), "after", dbcs, kana, std::string(62, 'a')}),
              Keys("Keys"));

    char key[INI_KEY_SIZE] = "";
    EXPECT_EQ(0, profile.iniNextEntry(key));  // exhausted, and again
    EXPECT_EQ(0, profile.iniNextEntry(key));
    // A section without keys, an unknown section and null arguments all give the same 0.
    EXPECT_EQ(0, profile.iniFirstEntry("Empty", key));
    EXPECT_EQ(0, profile.iniFirstEntry("Missing", key));
    EXPECT_EQ(0, profile.iniFirstEntry(nullptr, key));
    EXPECT_EQ(0, profile.iniFirstEntry("Keys", nullptr));
}

TEST_F(CorvaneFoundationIni, EnumeratesSectionLargerThanOneRead)
{
    // About 3.5 times the first buffer of key names.
    std::string content = "[Big]\r\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 600; ++i) {
        char key[64];
        // Each name has 28 bytes, for example key_0000_padding_padding_pad, which makes 29 with
        // its terminator and 17400 for all 600.
        snprintf(key, sizeof key, "key_%04d_%s", i, "padding_padding_pad");
        expected.push_back(key);
        content += std::string(key) + "=" + std::to_string(i) + "\r\n";
    }
    size_t bytes = 0;
    for (const std::string& k : expected)
        bytes += k.size() + 1;
    // Guards the premise of the test: if the step constant grew, the list might fit into fewer
    // reads and the enumeration below would prove less.
    ASSERT_GT(bytes, 3 * INI_KEY_LIST_STEP);
    Open("big.ini", content);
    EXPECT_EQ(expected, Keys("Big"));
    // A new enumeration starts over.
    char key[INI_KEY_SIZE];
    ASSERT_EQ(1, profile.iniFirstEntry("Big", key));
    EXPECT_EQ(expected[0], key);
}
