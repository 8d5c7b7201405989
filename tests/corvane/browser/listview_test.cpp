// listview's exported operations: the highlight handed out once, refusals of an object
// that does not validate, and the worker stop step of listviewTerminate.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/browser/listview.h"
#include "corvane/foundation/threaddata.h"

namespace {

// Nothing in Corvane attaches a worker; a program that does derives from listview and
// sets the declared worker fields, as this one does.
struct WorkerHost : listview {
    void Attach(threaddata* data, HANDLE thread)
    {
        workerData = data;
        workerThread = thread;
    }
    threaddata* Data() const { return workerData; }
    HANDLE Thread() const { return workerThread; }
};

struct Worker {
    HANDLE stop = nullptr;
    HANDLE stopped = nullptr;
    bool asked = false;
};

DWORD WINAPI RunWorker(void* parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    worker->asked = WaitForSingleObject(worker->stop, 10000) == WAIT_OBJECT_0;
    SetEvent(worker->stopped);
    return 0;
}

class CorvaneBrowserListview : public ::testing::Test {
protected:
    void SetUp() override
    {
        browse = new WorkerHost;
        ASSERT_NE(nullptr, browse);
        ASSERT_EQ(1, browse->listviewInitialize());
    }
    void TearDown() override
    {
        browse->listviewTerminate();
        baseDelete(browse);
    }

    WorkerHost* browse = nullptr;
};

}  // namespace

TEST_F(CorvaneBrowserListview, HighlightIsHandedOutOnce)
{
    const std::string longTitle = std::string(258, 'a') + "\x94\x84" + "tail";  // a double-byte character at 258
    struct Case { const char* name; std::string set; int got; std::string expected; } cases[] = {
        {"title", "abc", 1, "abc"},
        {"empty title", "", 0, ""},
        {"double-byte title", "\x94\x84\x8f\xe3", 1, "\x94\x84\x8f\xe3"},
        {"259 bytes kept whole", std::string(259, 'b'), 1, std::string(259, 'b')},
        {"cut before a split character", longTitle, 1, std::string(258, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.set;
        EXPECT_EQ(1, browse->listviewSetHighlight(&text[0]));
        char out[HIGHLIGHT_SIZE] = {};
        EXPECT_EQ(c.got, browse->listviewGetHighlight(out));
        EXPECT_EQ(c.expected, std::string(out));
        EXPECT_EQ(0, browse->listviewGetHighlight(out));
    }
    EXPECT_EQ(0, browse->listviewSetHighlight(nullptr));
    char abc[] = "abc";
    browse->listviewSetHighlight(abc);
    EXPECT_EQ(0, browse->listviewGetHighlight(nullptr));
}

TEST(CorvaneBrowserListviewLifecycle, RefusesUntilInitialisedAndAfterTerminate)
{
    listview* browse = new listview;
    ASSERT_NE(nullptr, browse);
    char text[] = "abc";
    char out[HIGHLIGHT_SIZE] = {};
    EXPECT_EQ(0, browse->listviewSetHighlight(text));
    EXPECT_EQ(0, browse->listviewGetHighlight(out));
    EXPECT_EQ(0, browse->listviewTerminate());  // never initialised

    EXPECT_EQ(1, browse->listviewInitialize());
    EXPECT_EQ(1, browse->listviewSetHighlight(text));
    EXPECT_EQ(1, browse->listviewTerminate());
    EXPECT_EQ(0, browse->listviewGetHighlight(out));  // the resources and desktop are gone
    EXPECT_EQ(0, browse->listviewSetHighlight(text));
    baseDelete(browse);
}

// A worker that is told to stop and reports back: terminate waits for it, closes its
// thread and releases its thread data.
TEST_F(CorvaneBrowserListview, TerminateStopsAnAttachedWorker)
{
    threaddata* data = new threaddata;
    ASSERT_EQ(1, data->threaddataInitialize(browse));
    Worker worker;
    worker.stop = data->threaddataGetTerminate();
    worker.stopped = data->threaddataGetIsTerminated();
    HANDLE thread = CreateThread(nullptr, 0, RunWorker, &worker, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    HANDLE ours = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &ours, SYNCHRONIZE, FALSE, 0);
    browse->Attach(data, thread);

    EXPECT_EQ(1, browse->listviewTerminate());
    EXPECT_TRUE(worker.asked);
    EXPECT_EQ(nullptr, browse->Thread());
    EXPECT_EQ(nullptr, browse->Data());
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(ours, 5000));
    CloseHandle(ours);
}

// Thread data without a thread: the stop is signalled, and the data stays attached.
TEST_F(CorvaneBrowserListview, TerminateSignalsWorkerDataWithoutThread)
{
    threaddata* data = new threaddata;
    ASSERT_EQ(1, data->threaddataInitialize(browse));
    browse->Attach(data, nullptr);

    EXPECT_EQ(1, browse->listviewTerminate());
    EXPECT_EQ(data, browse->Data());
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(data->threaddataGetTerminate(), 0));
    browse->Attach(nullptr, nullptr);
    data->threaddataTerminate();
    baseDelete(data);
}
