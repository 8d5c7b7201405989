// Translation between CP932 and UTF-8, network paths, abbreviation, time texts.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"
#include "tests/support/libraryfixture.h"

using libtest::ClientFolder;
using libtest::Session;

namespace {

// Runs OSTranslate and returns exactly the bytes it reports. A length of 0xFFFF stands for the
// whole input; another value is passed on as it is. size is the capacity told to the library and
// must stay below the 256 bytes really there, since the byte after the output is inspected too.
std::string Translate(WORD mode, const std::string& in, WORD size, WORD length = 0xFFFF)
{
    char out[256];
    memset(out, '#', sizeof out);
    WORD written = OSTranslate(mode, in.data(), length == 0xFFFF ? static_cast<WORD>(in.size()) : length, out, size);
    EXPECT_LE(written, size);
    // The byte after the reported ones must still be the filler, which also shows that OSTranslate
    // adds no terminator. With a capacity of 0 this checks the first byte.
    EXPECT_EQ('#', out[written]) << "wrote past the bytes it reported";
    return std::string(out, written);
}

class TambylibText : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the folder's settings are in
    // place before the run time starts and outlast it.
    ClientFolder folder{"text"};
    Session session;
};

}  // namespace

TEST_F(TambylibText, TranslateNeverWritesHalfACharacter)
{
    const std::string nihongo = "日本語";          // UTF-8, 3 bytes a character
    const std::string ansi = support::Utf8ToAnsi(nihongo);  // CP932, 2 bytes a character
    // The cases cut this text at fixed byte offsets, such as substr(0, 4) for two characters,
    // which only holds at 2 bytes a character.
    ASSERT_EQ(6u, ansi.size());
    const std::string kana = "ｱｲ";                 // half-width: 1 byte each in CP932
    // A character that doesn't fit whole is left out: 8 bytes of room for three 3-byte characters
    // give two of them, 6 bytes, and the other 2 stay unused. An incomplete character at the end
    // of the input is dropped without a substitute, while a byte that can't occur in UTF-8 becomes
    // '?' and the text goes on after it.
    struct Case {
        const char* name;
        WORD mode;
        std::string in;
        WORD size;
        std::string expected;
    } cases[] = {
        {"to client, room for all", TAMBY_TRANSLATE_TO_CLIENT, ansi, 9, nihongo},
        {"to client, one byte short", TAMBY_TRANSLATE_TO_CLIENT, ansi, 8, "日本"},
        {"to client, no room for one", TAMBY_TRANSLATE_TO_CLIENT, ansi, 2, ""},
        {"from client, room for all", TAMBY_TRANSLATE_FROM_CLIENT, nihongo, 6, ansi},
        {"from client, one byte short", TAMBY_TRANSLATE_FROM_CLIENT, nihongo, 5, ansi.substr(0, 4)},
        {"from client, half-width kana", TAMBY_TRANSLATE_FROM_CLIENT, kana, 2, support::Utf8ToAnsi(kana)},
        {"to client, half-width kana", TAMBY_TRANSLATE_TO_CLIENT, support::Utf8ToAnsi(kana), 5, "ｱ"},
        {"mixed", TAMBY_TRANSLATE_FROM_CLIENT, "a日b", 3, "a" + support::Utf8ToAnsi("日")},
        {"UTF-8 cut inside a character", TAMBY_TRANSLATE_FROM_CLIENT, nihongo.substr(0, 4), 10, ansi.substr(0, 2)},
        {"CP932 cut after a lead byte", TAMBY_TRANSLATE_TO_CLIENT, ansi.substr(0, 3), 10, "日"},
        {"invalid UTF-8 byte", TAMBY_TRANSLATE_FROM_CLIENT, "a\xFF" "b", 10, "a?b"},
        {"zero capacity", TAMBY_TRANSLATE_FROM_CLIENT, "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Translate(c.mode, c.in, c.size));
    }
}

TEST_F(TambylibText, TranslateStopsAtLengthOrNul)
{
    // The length is only an upper bound: of the 5 bytes given, the NUL in third place ends the
    // text.
    EXPECT_EQ("ab", Translate(TAMBY_TRANSLATE_TO_CLIENT, std::string("ab\0cd", 5), 10));
    EXPECT_EQ("abc", Translate(TAMBY_TRANSLATE_TO_CLIENT, "abcdef", 10, 3));
    char out[8];
    // OSTranslate has no status, so an unknown mode and a null input or output all come back as 0
    // bytes, the same answer as for an empty text.
    EXPECT_EQ(0, OSTranslate(7, "abc", 3, out, sizeof out));
    EXPECT_EQ(0, OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, nullptr, 3, out, sizeof out));
    EXPECT_EQ(0, OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, "abc", 3, nullptr, 8));
}

TEST_F(TambylibText, NetworkPathsComposeAndSplit)
{
    // The double colon separates server from file, so the single colon of a drive letter stays
    // part of the file. Without a server no separator is written, and splitting such a path gives
    // an empty server, whether null or "" was passed in.
    struct Case {
        const char* name;
        const char* server;
        const char* file;
        const char* composed;
    } cases[] = {
        {"server and file", "srv01", "sales\\daily.tdb", "srv01::sales\\daily.tdb"},
        {"no server", "", "local.tdb", "local.tdb"},
        {"null server", nullptr, "C:\\db\\local.tdb", "C:\\db\\local.tdb"},
        {"Japanese", "本社", "営業\\日報.tdb", "本社::営業\\日報.tdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char path[TAMBY_MAXPATH], server[TAMBY_MAXPATH], file[TAMBY_MAXPATH];
        ASSERT_EQ(TAMBY_OK, OSPathNetConstruct(nullptr, c.server, c.file, path));
        EXPECT_STREQ(c.composed, path);
        ASSERT_EQ(TAMBY_OK, OSPathNetParse(path, nullptr, server, file));
        EXPECT_STREQ(c.server ? c.server : "", server);
        EXPECT_STREQ(c.file, file);
    }
}

TEST_F(TambylibText, NetworkPathsRefuseWhatDoesNotFit)
{
    char path[TAMBY_MAXPATH], server[TAMBY_MAXPATH], file[TAMBY_MAXPATH];
    // With its terminator this name fills the buffer exactly. Putting "s::" in front makes it
    // three bytes too long.
    std::string longest(TAMBY_MAXPATH - 1, 'f');
    EXPECT_EQ(TAMBY_OK, OSPathNetConstruct(nullptr, "", longest.c_str(), path));
    EXPECT_EQ(TAMBY_ERR_PATH_TOO_LONG, OSPathNetConstruct(nullptr, "s", longest.c_str(), path));
    EXPECT_STREQ("", path);
    std::string tooLong = "srv::" + std::string(TAMBY_MAXPATH, 'f');
    // Seeding the output shows that the failed call empties it, so a caller never goes on with an
    // old server name.
    strcpy(server, "x");
    EXPECT_EQ(TAMBY_ERR_PATH_TOO_LONG, OSPathNetParse(tooLong.c_str(), nullptr, server, file));
    EXPECT_STREQ("", server);
    EXPECT_STREQ("", file);
    // The port arguments must be null in both directions: a port is refused when composing, and so
    // is a buffer to receive one when splitting.
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, OSPathNetConstruct("port", "s", "f", path));
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, OSPathNetParse("s::f", path, server, file));
}

TEST_F(TambylibText, AbbreviateDropsAttributeMarkers)
{
    // A marker is dropped only where a name stands before the '=' at the start of a part.
    // "C:\\a=b" and "=x" therefore pass unchanged, as do names and paths without any marker.
    struct Case {
        const char* in;
        const char* expected;
    } cases[] = {
        {"CN=a/O=b", "a/b"},
        {"CN=Taro Yamada/OU=Sales/O=Acme", "Taro Yamada/Sales/Acme"},
        {"a/b", "a/b"},
        {"srv01", "srv01"},
        {"srv01::sales\\daily.tdb", "srv01::sales\\daily.tdb"},
        {"CN=本社/O=営業", "本社/営業"},
        {"C:\\a=b", "C:\\a=b"},
        {"=x", "=x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char out[64];
        WORD length = 0;
        ASSERT_EQ(TAMBY_OK, DNAbbreviate(0, nullptr, c.in, out, sizeof out, &length));
        EXPECT_STREQ(c.expected, out);
        EXPECT_EQ(strlen(c.expected), length);
    }
    // "abc" needs 4 bytes with its terminator. The result is not cut to "ab"; the output is left
    // empty.
    char small[3];
    EXPECT_EQ(TAMBY_ERR_BUFFER_TOO_SMALL, DNAbbreviate(0, nullptr, "CN=abc", small, sizeof small, nullptr));
    EXPECT_STREQ("", small);
}

TEST_F(TambylibText, TimeToText)
{
    struct Case {
        // The date is a decimal number of year, month and day digits, and it must exist in the
        // calendar: 29 February passes in 2024 and is refused in 2023.
        DWORD date;
        // Hundredths of a second since midnight. 14:27:01.99 is 52021 * 100 + 99 = 5202199, and
        // the 99 is dropped, not rounded up. 8639999 is the last value of the day; 8640000 would
        // be 24:00:00 and is refused.
        DWORD time;
        const char* expected;  // null: refused
    } cases[] = {
        {20261222, (14 * 3600 + 27 * 60 + 1) * 100 + 99, "2026/12/22 14:27:01"},
        {20261222, TAMBY_TIME_NONE, "2026/12/22"},
        {20240229, 0, "2024/02/29 00:00:00"},
        {19991231, 8639999, "1999/12/31 23:59:59"},
        {20230229, 0, nullptr},
        {20261301, 0, nullptr},
        {20261200, 0, nullptr},
        {20261222, 8640000, nullptr},
        {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        TAMBY_TIME time = {c.date, c.time};
        char out[TAMBY_TIME_TEXT_SIZE];
        WORD length = 0;
        STATUS status = TBXTimeToText(nullptr, nullptr, &time, out, sizeof out, &length);
        // Refused cases only ask for some error, not a particular one, and leave the output
        // unexamined.
        if (!c.expected) {
            EXPECT_NE(TAMBY_OK, status);
            continue;
        }
        ASSERT_EQ(TAMBY_OK, status);
        EXPECT_STREQ(c.expected, out);
        EXPECT_EQ(strlen(c.expected), length);
    }
    TAMBY_TIME time = {20261222, 0};
    // A full date and time is 19 characters, so 20 bytes is the smallest buffer that works.
    char out[20];
    EXPECT_EQ(TAMBY_ERR_BUFFER_TOO_SMALL, TBXTimeToText(nullptr, nullptr, &time, out, 19, nullptr));
    EXPECT_EQ(TAMBY_OK, TBXTimeToText(nullptr, nullptr, &time, out, 20, nullptr));
    // Here out serves merely as a pointer that isn't null: the first argument is refused as soon
    // as it is given.
    EXPECT_EQ(TAMBY_ERR_NOT_SUPPORTED, TBXTimeToText(out, nullptr, &time, out, 20, nullptr));
}
