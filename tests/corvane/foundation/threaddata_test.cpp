// threaddata: the four synchronisation objects and the stop handshake with a worker.
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/threaddata.h"

namespace {

// Checks the two events and two semaphores that threaddata creates, from their initial state to
// their closing, and the way a thread is stopped with them. The stopping side sets the terminate
// event; the worker waits on it and answers through the isTerminated event, so
// threaddataInitialize has to succeed before a worker starts and the handles must stay open until
// it has ended. The probe derives from threaddata to reach the handle members, and AnyHandle is
// true while at least one of the four is non-null.
struct ThreaddataProbe : threaddata {
    bool AnyHandle() const { return terminateEvent || isTerminatedEvent || divisionShow || divisionHide; }
};

// Any non-null pointer serves as the owner; threaddata only records it.
listview* FakeOwner()
{
    static int owner;
    return reinterpret_cast<listview*>(&owner);
}

// A wait with zero timeout, which also takes the signal: it resets an auto-reset event and lowers
// a semaphore's count. Asking twice can therefore give true and then false, and the tests below
// build on that.
bool Signalled(void* handle)
{
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

// The worker's side: wait for the stop request, then report having stopped.
DWORD WINAPI Worker(void* argument)
{
    threaddata* data = static_cast<threaddata*>(argument);
    // The wait is bounded so that a lost request ends the thread with code 1 instead of hanging
    // the test; in that case nothing is reported back.
    if (WaitForSingleObject(data->threaddataGetTerminate(), 10000) != WAIT_OBJECT_0)
        return 1;
    SetEvent(data->threaddataGetIsTerminated());
    return 0;
}

// Both threads get the same Waiter, so the counter behind released is raised with an interlocked
// call.
struct Waiter {
    HANDLE event;
    LONG* released;
};

DWORD WINAPI WaitOnce(void* argument)
{
    Waiter* waiter = static_cast<Waiter*>(argument);
    if (WaitForSingleObject(waiter->event, 1000) == WAIT_OBJECT_0)
        InterlockedIncrement(waiter->released);
    return 0;
}

}  // namespace

TEST(CorvaneFoundationThreaddata, ConstructedAndNullOwner)
{
    ThreaddataProbe data;
    EXPECT_EQ(0, data.Validate());
    EXPECT_EQ(nullptr, data.threaddataGetTerminate());
    EXPECT_EQ(nullptr, data.threaddataGetIsTerminated());
    EXPECT_EQ(nullptr, data.threaddataGetDivisionShow());
    EXPECT_EQ(nullptr, data.threaddataGetDivisionHide());
    EXPECT_EQ(0, data.threaddataTerminate());

    EXPECT_EQ(0, data.threaddataInitialize(nullptr));
    EXPECT_FALSE(data.AnyHandle());
    EXPECT_EQ(0, data.Validate());
}

TEST(CorvaneFoundationThreaddata, ObjectsAsCreated)
{
    ThreaddataProbe* data = new ThreaddataProbe;
    ASSERT_EQ(1, data->threaddataInitialize(FakeOwner()));
    void* handles[] = {data->threaddataGetTerminate(), data->threaddataGetIsTerminated(),
                       data->threaddataGetDivisionShow(), data->threaddataGetDivisionHide()};
    for (void* handle : handles) {
        ASSERT_NE(nullptr, handle);
        EXPECT_FALSE(Signalled(handle));
    }
    // Semaphores: initial count 0, maximum 1.
    for (void* semaphore : {handles[2], handles[3]}) {
        // The first release raises the count from 0 to 1. The second would exceed the maximum, so
        // it fails and leaves the count at 1, enough for exactly one successful wait.
        EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
        EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
        EXPECT_TRUE(Signalled(semaphore));
        EXPECT_FALSE(Signalled(semaphore));
    }
    // Events reset themselves after releasing one wait.
    for (void* event : {handles[0], handles[1]}) {
        SetEvent(event);
        EXPECT_TRUE(Signalled(event));
        EXPECT_FALSE(Signalled(event));
    }
    EXPECT_EQ(0, data->threaddataTerminate());  // 0 on every path
    EXPECT_FALSE(data->AnyHandle());
    EXPECT_EQ(0, data->threaddataTerminate());  // nothing closed twice
    delete data;
}

TEST(CorvaneFoundationThreaddata, StopHandshake)
{
    threaddata data;
    ASSERT_EQ(1, data.threaddataInitialize(FakeOwner()));
    HANDLE worker = CreateThread(nullptr, 0, Worker, &data, 0, nullptr);
    ASSERT_NE(nullptr, worker);
    ASSERT_TRUE(SetEvent(data.threaddataGetTerminate()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(data.threaddataGetIsTerminated(), 10000));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, 10000));
    // Starts at a value the worker never returns, so a failed query cannot pass for success.
    DWORD exitCode = 99;
    GetExitCodeThread(worker, &exitCode);
    EXPECT_EQ(0u, exitCode);
    CloseHandle(worker);
    // Each event was waited on once during the handshake, and that wait reset it.
    EXPECT_FALSE(Signalled(data.threaddataGetTerminate()));
    EXPECT_FALSE(Signalled(data.threaddataGetIsTerminated()));
    data.threaddataTerminate();
}

TEST(CorvaneFoundationThreaddata, OneSignalReleasesOneWaiter)
{
    threaddata data;
    ASSERT_EQ(1, data.threaddataInitialize(FakeOwner()));
    LONG released = 0;
    Waiter waiter = {data.threaddataGetTerminate(), &released};
    HANDLE threads[2];
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, WaitOnce, &waiter, 0, nullptr);
        ASSERT_NE(nullptr, thread);
    }
    // Has to stay well below the 1000 ms that WaitOnce waits, or the threads would give up before
    // the signal comes.
    Sleep(200);  // both are waiting
    SetEvent(data.threaddataGetTerminate());
    WaitForMultipleObjects(2, threads, TRUE, 10000);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    // The event wakes one thread and resets; the other runs into its timeout and leaves the
    // counter alone.
    EXPECT_EQ(1, released);
    EXPECT_FALSE(Signalled(data.threaddataGetTerminate()));
    data.threaddataTerminate();
}
