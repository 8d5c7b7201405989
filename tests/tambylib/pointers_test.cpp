// Pointers a caller hands the library, bounded at each call: texts and times it reads,
// buffers, handles and lengths it writes. A pointer that runs into memory that cannot
// be read (or written), or into the library's own memory outside a locked block, is
// refused and counted by kind; the library never faults on it.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/libraryfixture.h"

using libtest::Session;

namespace {

// Two pages: the first read-write, the second not accessible. End(n) is n bytes before
// the edge. Read-only() turns the first page read-only.
class Edge {
public:
    Edge()
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page = system.dwPageSize;
        base = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base)
            VirtualProtect(base + page, page, PAGE_NOACCESS, &old);
    }
    ~Edge()
    {
        if (base)
            VirtualFree(base, 0, MEM_RELEASE);
    }
    bool Ready() const { return base != nullptr; }
    BYTE* End(size_t n) const { return base + page - n; }
    // n bytes of text (no NUL) that end at the edge.
    char* TextAtEnd(const std::string& text) const
    {
        memcpy(End(text.size()), text.data(), text.size());
        return reinterpret_cast<char*>(End(text.size()));
    }
    void ReadOnly() const
    {
        DWORD old = 0;
        VirtualProtect(base, page, PAGE_READONLY, &old);
    }

private:
    BYTE* base = nullptr;
    DWORD page = 0;
};

}  // namespace

TEST(TambylibPointers, EveryCallerPointerIsBoundedAtTheCall)
{
    Session session;
    ASSERT_EQ(TAMBY_OK, session.status);
    char buffer[TAMBY_MAXPATH];
    struct Case {
        const char* name;
        std::function<bool(const Edge&)> call;  // true when the call answered as refused
        const char* refused;
    } cases[] = {
        // Texts read: no NUL before the edge.
        {"translated text running into the edge",
         [&](const Edge& e) { return OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, e.TextAtEnd("abcd"), 8, buffer, 8) == 0; },
         "unreadable caller pointers 1"},
        {"path to open running into the edge",
         [&](const Edge& e) {
             DBHANDLE db = 0;
             return TBXDbOpen(e.TextAtEnd("a.tdb"), &db) == TAMBY_ERR_BAD_PARAM && db == 0;
         },
         "unreadable caller pointers 1"},
        {"server to compose running into the edge",
         [&](const Edge& e) { return OSPathNetConstruct(nullptr, e.TextAtEnd("srv"), "f", buffer) != TAMBY_OK; },
         "unreadable caller pointers 1"},
        {"name to abbreviate running into the edge",
         [&](const Edge& e) {
             return DNAbbreviate(0, nullptr, e.TextAtEnd("CN=a"), buffer, sizeof buffer, nullptr) != TAMBY_OK;
         },
         "unreadable caller pointers 1"},
        // A time read: its 8 bytes cross the edge.
        {"time crossing the edge",
         [&](const Edge& e) {
             WORD length = 0;
             return TBXTimeToText(nullptr, nullptr, reinterpret_cast<const TAMBY_TIME*>(e.End(4)), buffer, 81,
                                  &length) == TAMBY_ERR_BAD_PARAM;
         },
         "unreadable caller pointers 1"},
        // Buffers written: their capacity crosses the edge.
        {"translation output crossing the edge",
         [&](const Edge& e) {
             return OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, "abc", 3, reinterpret_cast<char*>(e.End(2)), 8) == 0;
         },
         "unwritable caller pointers 1"},
        {"time text output crossing the edge",
         [&](const Edge& e) {
             TAMBY_TIME time = {20261222, TAMBY_TIME_NONE};
             WORD length = 0;
             return TBXTimeToText(nullptr, nullptr, &time, reinterpret_cast<char*>(e.End(10)), 81, &length) ==
                    TAMBY_ERR_BAD_PARAM;
         },
         "unwritable caller pointers 1"},
        {"composed path output crossing the edge",
         [&](const Edge& e) {
             return OSPathNetConstruct(nullptr, "srv", "f", reinterpret_cast<char*>(e.End(10))) == TAMBY_ERR_BAD_PARAM;
         },
         "unwritable caller pointers 1"},
        {"data directory into a read-only page",
         [&](const Edge& e) {
             e.ReadOnly();
             return OSGetDataDirectory(reinterpret_cast<char*>(e.End(TAMBY_MAXENV))) == 0;
         },
         "unwritable caller pointers 1"},
        // Out values written: a handle, a length.
        {"block handle out in a read-only page",
         [&](const Edge& e) {
             e.ReadOnly();
             return OSMemAlloc(0, 16, reinterpret_cast<MEMHANDLE*>(e.End(4))) == TAMBY_ERR_BAD_PARAM;
         },
         "unwritable caller pointers 1"},
        {"time text length out crossing the edge",
         [&](const Edge& e) {
             TAMBY_TIME time = {20261222, TAMBY_TIME_NONE};
             return TBXTimeToText(nullptr, nullptr, &time, buffer, 81, reinterpret_cast<WORD*>(e.End(1))) ==
                    TAMBY_ERR_BAD_PARAM;
         },
         "unwritable caller pointers 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edge edge;
        ASSERT_TRUE(edge.Ready());
        EXPECT_TRUE(c.call(edge));
        EXPECT_EQ(c.refused, libtest::TakeRefused());
    }
}

// Pointers that hold exactly what the call needs, up to the edge, are answered.
TEST(TambylibPointers, PointersThatEndAtTheEdgeAreAnswered)
{
    Session session;
    ASSERT_EQ(TAMBY_OK, session.status);
    Edge edge;
    ASSERT_TRUE(edge.Ready());
    char* in = edge.TextAtEnd(std::string("abc", 4));  // with its NUL
    char out[8];
    EXPECT_EQ(3, OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, in, 16, out, sizeof out)) << "stops at the NUL";
    EXPECT_EQ(2, OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, edge.TextAtEnd("xy"), 2, out, sizeof out))
        << "a length that ends at the edge";
    TAMBY_TIME* time = reinterpret_cast<TAMBY_TIME*>(edge.End(sizeof(TAMBY_TIME)));
    *time = {20261222, TAMBY_TIME_NONE};
    char* text = reinterpret_cast<char*>(edge.End(TAMBY_TIME_TEXT_SIZE));
    WORD* length = reinterpret_cast<WORD*>(edge.End(sizeof(TAMBY_TIME) + sizeof(WORD)));
    TAMBY_TIME copy = *time;
    EXPECT_EQ(TAMBY_OK, TBXTimeToText(nullptr, nullptr, &copy, text, TAMBY_TIME_TEXT_SIZE - 16, length));
    EXPECT_EQ(10, *length);
    EXPECT_EQ("", libtest::TakeRefused());
}

// A block of the library that the caller holds locked is the caller's up to its end.
TEST(TambylibPointers, ALockedBlockUpToItsEnd)
{
    Session session;
    ASSERT_EQ(TAMBY_OK, session.status);
    MEMHANDLE memory = libtest::BlockWith(std::string(16, '\0'));
    char* out = static_cast<char*>(OSLockObject(memory));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(3, OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, "abc", 3, out, 16));
    EXPECT_EQ(0, OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, "abc", 3, out, 17)) << "past the block";
    EXPECT_EQ("unwritable caller pointers 1", libtest::TakeRefused());
    EXPECT_TRUE(OSUnlockObject(memory));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}
