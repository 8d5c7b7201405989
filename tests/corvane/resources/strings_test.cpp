// The string table of Corvane.dll, byte for byte in CP932 as LoadStringA gives it.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

// Loads Corvane.dll and asks LoadStringA for each listed id, comparing both the returned length
// and the bytes with a literal. LoadStringA converts the stored text to the ANSI code page of the
// process, so the rows with bytes above 0x7F match only where that code page is CP932. An id that
// is absent gives length 0 and fails its own row, named by the trace, while the loop goes on.
TEST(CorvaneResourcesStrings, StringTableIsExactCp932)
{
    // A hex escape takes in every hex digit that follows, so the literals are split after each
    // one: "\x81""B" is the two bytes 81 42, where "\x81B" would be one number.
    struct { int id; const char* bytes; } cases[] = {
        {301, "\xB4""\xD7""\xB0"""},
        {302, "Tamby \xC3""\xDE""\xB0""\xC0""\xCD""\xDE""\xB0""\xBD""\x82""\xCC""\xDB""\xB9""\xB0""\xBC""\xAE""\xDD""\x82""\xCC""\x8E""\xE6""\x93""\xBE""\x82""\xAA""\x82""\xC5""\x82""\xAB""\x82""\xDC""\x82""\xB9""\x82""\xF1"""},
        {303, "Tamby \xC3""\xDE""\xB0""\xC0""\xCD""\xDE""\xB0""\xBD""\x82""\xCC""\xDB""\xB9""\xB0""\xBC""\xAE""\xDD""\x82""\xCC""\x8E""\xE6""\x93""\xBE""\x82""\xAA""\x82""\xC5""\x82""\xAB""\x82""\xDC""\x82""\xB9""\x82""\xF1""\x81""B\x0A""\x0A""\x8E""\x9F""\x82""\xCC""\xB4""\xD7""\xB0""\x82""\xCD""\xB5""\xCD""\xDF""\xDA""\xB0""\xC3""\xA8""\xDD""\xB8""\xDE""\xBC""\xBD""\xC3""\xD1""\x82""\xC9""\x82""\xE6""\x82""\xC1""\x82""\xC4""\x95""\xF1""\x8D""\x90""\x82""\xB3""\x82""\xEA""\x82""\xDC""\x82""\xB5""\x82""\xBD"":"},
        {306, "DESKTOP"},
        {307, "(tab %d)"},
        {309, "%sTAMBYLIB"},
        {310, "TAMBY32"},
        {312, "\x5C""tambyvim\x5C"""},
        {504, "%s\x0A""%s"},
        {600, "[Tamby\xC3""\xDE""\xB0""\xC0""\xCD""\xDE""\xB0""\xBD""\x82""\xF0""\x8A""J\x82""\xAD""] \x82""\xCD""\x82""\xB1""\x82""\xCC""\xBC""\xBD""\xC3""\xD1""\x8F""\xE3""\x82""\xC5""\x82""\xCD""\x96""\xB3""\x8C""\xF8""\x82""\xC5""\x82""\xB7"""},
        {601, "Tamby\x82""\xCD""\x96""\xB3""\x8C""\xF8""\x82""\xC5""\x82""\xB7"""},
        {701, "Path"},
        {702, "Name"},
        {706, "Pivra.ini"},
        {707, "Pivra Applications"},
        {717, "SOFTWARE\x5C""Pivra\x5C""Components"},
        {718, "LocalPath"},
        {719, "NetworkPath"},
        {721, "%s\x5C""%s"},
        {723, "Software\x5C""Pivra\x5C""%s"},
    };
    HMODULE corvane = LoadLibraryA("Corvane.dll");
    ASSERT_NE(nullptr, corvane);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Must stay larger than the longest text, since LoadStringA cuts to the buffer.
        char buffer[256] = {};
        int length = LoadStringA(corvane, c.id, buffer, sizeof buffer);
        EXPECT_EQ(static_cast<int>(strlen(c.bytes)), length);
        EXPECT_STREQ(c.bytes, buffer);
    }
    FreeLibrary(corvane);
}
