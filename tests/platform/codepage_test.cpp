// Every double-byte test relies on the runner using the Japanese ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

TEST(Platform, AnsiCodePageIs932)
{
    ASSERT_EQ(932u, GetACP()) << "tests must run with LC_ALL=ja_JP.UTF-8 (see winerun.sh)";
}

TEST(Platform, LeadByteRangesOf932)
{
    struct { unsigned char byte; BOOL lead; } cases[] = {
        {0x41, FALSE}, {0x5C, FALSE}, {0x81, TRUE}, {0x9F, TRUE},
        {0xA0, FALSE}, {0xB1, FALSE} /* half-width katakana */, {0xE0, TRUE}, {0xFC, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(c.lead, IsDBCSLeadByte(c.byte));
    }
}
