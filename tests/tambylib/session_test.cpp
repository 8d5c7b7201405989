// Run time: reference count, settings and data directory, diagnostics, injected faults.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"
#include "tests/support/libraryfixture.h"
#include "tests/support/scratch.h"

using libtest::ClientFolder;
using libtest::Session;

// The count runs 0, 1, 2, 1, 0. Only the last TambyTerm stops the run time, so after the first one
// TBXDbOpen answers with file not found instead of not initialized.
TEST(TambylibSession, ReferenceCountedInitAndTerm)
{
    ClientFolder folder("session");
    DBHANDLE db = 0;
    EXPECT_EQ(TAMBY_ERR_NOT_INITIALIZED, TBXDbOpen("x.tdb", &db));
    EXPECT_EQ(TAMBY_ERR_NOT_INITIALIZED, TambyTerm());
    EXPECT_EQ(TAMBY_OK, TambyInit());
    EXPECT_EQ(TAMBY_OK, TambyInit());
    EXPECT_EQ(2u, libtest::Diagnostics().initCount);
    EXPECT_EQ(TAMBY_OK, TambyTerm());
    EXPECT_EQ(TAMBY_ERR_FILE_NOT_FOUND, TBXDbOpen("x.tdb", &db));  // still started
    EXPECT_EQ(TAMBY_OK, TambyTerm());
    EXPECT_EQ(0u, libtest::Diagnostics().initCount);
    EXPECT_EQ(TAMBY_ERR_NOT_INITIALIZED, TambyTerm());
    EXPECT_EQ(nullptr, OSLockObject(1));
    // The four are the TBXDbOpen and TambyTerm made before the first TambyInit, the TambyTerm
    // after the count reached zero, and OSLockObject. OSLockObject returns a pointer and has no
    // status to report, so null is its refusal.
    EXPECT_EQ("calls outside the run time 4", libtest::TakeRefused());
}

TEST(TambylibSession, DataDirectoryFromSettings)
{
    ClientFolder folder("datadir");
    struct Case {
        const char* name;
        std::string settings;  // the whole file
        std::string expected;  // ANSI
    } cases[] = {
        {"absolute", "[Tamby]\r\nDirectory=C:\\tamby\\db\r\n", "C:\\tamby\\db"},
        {"trailing backslash", "[Tamby]\r\nDirectory=C:\\tamby\\db\\\r\n", "C:\\tamby\\db"},
        {"drive root", "[Tamby]\r\nDirectory=C:\\\r\n", "C:\\"},
        {"relative to the settings file", "[Tamby]\r\nDirectory=sub\\dir\r\n", folder.dir + "\\sub\\dir"},
        {"default", "[Tamby]\r\n", folder.dir + "\\data"},
        {"Japanese", support::Utf8ToAnsi("[Tamby]\r\nDirectory=C:\\顧客\\データ\r\n"),
         support::Utf8ToAnsi("C:\\顧客\\データ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file has to be rewritten before Session is built, because the settings are read when
        // the run time starts. Session ends with each round, so the next case gets a new start.
        ASSERT_TRUE(support::WriteBytes(folder.ini, c.settings));
        Session session;
        ASSERT_EQ(TAMBY_OK, session.status);
        char buffer[TAMBY_MAXENV];
        WORD length = OSGetDataDirectory(buffer);
        // The settings and the expected path are ANSI, but the library answers in UTF-8, so the
        // expectation is converted first. The returned length counts UTF-8 bytes without the
        // terminator.
        std::string expected = support::AnsiToUtf8(c.expected);
        EXPECT_EQ(expected.size(), length);
        EXPECT_EQ(expected, std::string(buffer));
    }
}

TEST(TambylibSession, EnvironmentStringsAreUtf8AndMustFit)
{
    ClientFolder folder("env", support::Utf8ToAnsi("DESKTOP=C:\\作業\\desktop.dsk\r\nEmpty=\r\n"));
    Session session;
    ASSERT_EQ(TAMBY_OK, session.status);
    std::string expected = "C:\\作業\\desktop.dsk";
    char buffer[TAMBY_MAXENV];
    ASSERT_TRUE(OSGetEnvironmentString("DESKTOP", buffer, sizeof buffer));
    EXPECT_EQ(expected, std::string(buffer));
    // All three refusals look alike to the caller, false and an empty text, so a setting with an
    // empty value can't be told from an absent one. The DESKTOP value is 21 bytes in UTF-8: a size
    // of 21 is refused for want of the terminator, and 22 is accepted at the end of the test. No
    // shortened text is handed out.
    struct Case {
        const char* name;
        const char* setting;
        WORD size;
    } refused[] = {
        {"absent", "NoSuchSetting", TAMBY_MAXENV},
        {"empty", "Empty", TAMBY_MAXENV},
        {"no room for the terminator", "DESKTOP", static_cast<WORD>(expected.size())},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Filling with 'x' proves that the refused call itself wrote the empty string and that it
        // isn't left over from the call before.
        memset(buffer, 'x', sizeof buffer);
        EXPECT_FALSE(OSGetEnvironmentString(c.setting, buffer, c.size));
        EXPECT_EQ(0, buffer[0]);
    }
    EXPECT_TRUE(OSGetEnvironmentString("DESKTOP", buffer, static_cast<WORD>(expected.size() + 1)));
}

TEST(TambylibSession, SettingsAreReadWhenTheRunTimeStarts)
{
    ClientFolder folder("reread");
    folder.Settings("DESKTOP=first\r\n");
    char buffer[TAMBY_MAXENV];
    ASSERT_EQ(TAMBY_OK, TambyInit());
    // The file changes while the run time is up. The next TambyInit only raises the count, so the
    // old directory must still be answered.
    support::WriteBytes(folder.ini, "[Tamby]\r\nDirectory=C:\\second\r\n");
    ASSERT_EQ(TAMBY_OK, TambyInit());  // already started: the data directory stays
    OSGetDataDirectory(buffer);
    EXPECT_EQ(folder.data, std::string(buffer));
    // Two calls are needed to undo the two TambyInit calls. With one, the count would stay at 1
    // and the Session below would join the running one instead of reading the new file.
    TambyTerm();
    TambyTerm();
    Session session;
    OSGetDataDirectory(buffer);
    EXPECT_EQ("C:\\second", std::string(buffer));
}

// A caller built against an older, shorter record gets the whole fields that fit in it
// and nothing written beyond; a record shorter than the first form is refused.
TEST(TambylibSession, DiagnosticsFillRecordsOfEarlierForms)
{
    ClientFolder folder("diag-forms");
    Session session;
    MEMHANDLE memory = 0;
    // One held block gives memoryBlocks a known value of 1, so the loop can check the content of
    // that field as well as the fact that it was written.
    ASSERT_EQ(TAMBY_OK, OSMemAlloc(0, 10, &memory));
    // A pattern that the counters won't hold, so a field filled with zero still shows as written.
    const DWORD kUntouched = 0xAAAAAAAA;
    const DWORD whole = sizeof(TAMBY_DIAGNOSTICS);
    struct Case {
        const char* name;
        DWORD size;
        STATUS status;
        // Only whole 4-byte fields are filled. A size of the first form plus 6 has room for one
        // more field and half of another, so 4 of the 6 extra bytes are written. A size larger
        // than the library's own record is capped at that record.
        DWORD filled;  // bytes written, the size field included
    } cases[] = {
        {"shorter than the first form", TAMBY_DIAGNOSTICS_FIRST_SIZE - 4, TAMBY_ERR_BAD_PARAM, 0},
        {"one byte short of the first form", TAMBY_DIAGNOSTICS_FIRST_SIZE - 1, TAMBY_ERR_BAD_PARAM, 0},
        {"the first form", TAMBY_DIAGNOSTICS_FIRST_SIZE, TAMBY_OK, TAMBY_DIAGNOSTICS_FIRST_SIZE},
        {"a field and a half more", TAMBY_DIAGNOSTICS_FIRST_SIZE + 6, TAMBY_OK, TAMBY_DIAGNOSTICS_FIRST_SIZE + 4},
        {"the form before the list count", whole - 4, TAMBY_OK, whole - 4},
        {"this form", whole, TAMBY_OK, whole},
        {"a later, longer form", whole + 8, TAMBY_OK, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD record[32];
        for (DWORD& field : record)
            field = kUntouched;
        record[0] = c.size;
        EXPECT_EQ(c.status, TambyDiagnostics(reinterpret_cast<TAMBY_DIAGNOSTICS*>(record)));
        // The size field is the caller's input and must come back unchanged, even where fewer
        // bytes were filled than it announces.
        EXPECT_EQ(c.size, record[0]);
        for (DWORD i = 1; i < 32; ++i) {
            // Field i starts at byte i * 4 and counts as written when that lies below filled. With
            // filled at 0, a refused call, no field may change.
            bool written = i * 4 < c.filled;
            if (written != (record[i] != kUntouched))
                ADD_FAILURE() << "field " << i << (written ? " not filled" : " written");
        }
        // Shorter forms may end before this field, so its value is checked only where the record
        // reaches it.
        if (c.filled > offsetof(TAMBY_DIAGNOSTICS, memoryBlocks)) {
            EXPECT_EQ(1u, record[offsetof(TAMBY_DIAGNOSTICS, memoryBlocks) / 4]);
        }
    }
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}

TEST(TambylibSession, DiagnosticsCountCallsAndCheckTheirSize)
{
    ClientFolder folder("diag");
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TambyDiagnostics(nullptr));
    // The reset comes before Session so that its TambyInit is among the counted calls.
    TambyDiagReset();
    {
        // The inner scope makes Session end, and so call TambyTerm, before the totals are read
        // again.
        Session session;
        MEMHANDLE memory = 0;
        ASSERT_EQ(TAMBY_OK, OSMemAlloc(0, 10, &memory));
        TAMBY_DIAGNOSTICS held = libtest::Diagnostics();
        // TambyInit and OSMemAlloc.
        EXPECT_EQ(2u, held.calls);  // diagnostics themselves are not counted
        EXPECT_EQ(1u, held.allocations);
        EXPECT_EQ(1u, held.memoryBlocks);
        EXPECT_EQ(0u, held.faults);
        OSMemFree(memory);
    }
    // OSMemFree and the TambyTerm of Session have joined the two earlier calls. The counters
    // outlive the run time and can be read and reset while it is stopped.
    EXPECT_EQ(4u, libtest::Diagnostics().calls);
    TambyDiagReset();
    EXPECT_EQ(0u, libtest::Diagnostics().calls);
    EXPECT_TRUE(libtest::NothingHeld());
}

// FailCall=N fails exactly the Nth call since the reset, counting the TambyInit that
// read the setting, with FailStatus. TambyTerm is counted but never fails.
TEST(TambylibSession, InjectedCallFaultWalksOverEveryCall)
{
    ClientFolder folder("failcall");
    char out[TAMBY_MAXPATH];
    char text[32];
    TAMBY_TIME time = {20261222, TAMBY_TIME_NONE};
    // The order matters: TambyInit must be first and TambyTerm last, because the position in this
    // list is the number that FailCall refers to. A call added between them is covered without
    // further change, provided that its function makes exactly one counted library call.
    const std::vector<std::function<bool()>> calls = {
        [] { return TambyInit() == TAMBY_OK; },
        [&] { return OSPathNetConstruct(nullptr, "s", "f", out) == TAMBY_OK; },
        [&] { return DNAbbreviate(0, nullptr, "CN=a/O=b", out, sizeof out, nullptr) == TAMBY_OK; },
        [] { return TBXStructureSize(TAMBY_KIND_VIEW_COLUMN) != 0; },
        [&] { return OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, "abc", 3, out, sizeof out) == 3; },
        [&] { return TBXTimeToText(nullptr, nullptr, &time, text, sizeof text, nullptr) == TAMBY_OK; },
        [] { return TambyTerm() == TAMBY_OK; },
    };
    for (size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE(n);
        // Settings first, then the reset, then TambyInit: the setting is read by TambyInit, and
        // the Nth call is counted from the reset.
        folder.Settings("FailCall=" + std::to_string(n) + "\r\nFailStatus=0x0777\r\n");
        TambyDiagReset();
        bool terminating = n == calls.size();
        for (size_t k = 1; k <= calls.size(); ++k) {
            bool ok = calls[k - 1]();
            // With n at 1 TambyInit itself is refused, so the count stays at zero and there is
            // nothing to terminate.
            if (n == 1)
                break;  // the run time did not start
            // For n = 3 calls 1 and 2 succeed, DNAbbreviate fails, and 4 to 7 succeed again. For n
            // = 7 the number falls on TambyTerm, so every call succeeds and no fault is counted.
            EXPECT_EQ(k != n || terminating, ok) << "call " << k;
        }
        EXPECT_EQ(terminating ? 0u : 1u, libtest::Diagnostics().faults);
        EXPECT_EQ(0u, libtest::Diagnostics().initCount);
    }
    folder.Settings("FailCall=1\r\nFailStatus=0x0777\r\n");
    // The last round left seven calls on the counter. Without a reset TambyInit would be the
    // eighth, and FailCall=1 would not match it.
    TambyDiagReset();
    EXPECT_EQ(0x0777, TambyInit());
    EXPECT_EQ(TAMBY_OK, TambyInit());  // the fault fires once
    TambyTerm();
}

// A folder's settings end with it: a later run time that names no folder of its own
// starts without the faults it injected.
TEST(TambylibSession, SettingsOfAFolderEndWithIt)
{
    { ClientFolder folder("failing", "FailCall=1\r\nFailAlloc=1\r\n"); }
    // Counting starts afresh here, so if the settings had outlived the folder, FailCall=1 would
    // hit the TambyInit of Session and FailAlloc=1 the OSMemAlloc below.
    TambyDiagReset();
    Session session;
    ASSERT_EQ(TAMBY_OK, session.status);
    MEMHANDLE memory = 0;
    EXPECT_EQ(TAMBY_OK, OSMemAlloc(0, 8, &memory));
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
    EXPECT_EQ(0u, libtest::Diagnostics().faults);
}

TEST(TambylibSession, InjectedAllocationFault)
{
    ClientFolder folder("failalloc", "FailAlloc=2\r\n");
    TambyDiagReset();
    Session session;
    MEMHANDLE first = 0, second = 0, third = 0;
    EXPECT_EQ(TAMBY_OK, OSMemAlloc(0, 8, &first));
    // No FailStatus is set here, so the refusal carries the default status. The handle stays 0 and
    // the next allocation works again.
    EXPECT_EQ(TAMBY_ERR_INJECTED, OSMemAlloc(0, 8, &second));
    EXPECT_EQ(0u, second);
    EXPECT_EQ(TAMBY_OK, OSMemAlloc(0, 8, &third));
    TAMBY_DIAGNOSTICS d = libtest::Diagnostics();
    // The failed attempt counts as an allocation but not as a block: three attempts, one fault,
    // two blocks held.
    EXPECT_EQ(3u, d.allocations);
    EXPECT_EQ(1u, d.faults);
    EXPECT_EQ(2u, d.memoryBlocks);
    OSMemFree(first);
    OSMemFree(third);
}
