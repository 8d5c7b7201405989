// Win32 threads; tasks are taken from a shared counter.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "host/hostlimits.h"
#include "workers.h"

namespace host {

namespace {

// The processors this process may run on: more threads than those only take turns.
unsigned Processors()
{
    DWORD_PTR mine = 0, system = 0;
    unsigned count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system)) {
        // Each step clears the lowest set bit, so the loop runs once per processor: 1011, 1010,
        // 1000, 0 counts 3.
        for (; mine; mine &= mine - 1)
            ++count;
    }
    if (count > 0)
        return count;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

struct TaskQueue {
    const std::function<void(size_t)>* task;
    size_t count;
    volatile LONG next;

    void Drain()
    {
        for (;;) {
            // The increment returns the new value, so 1 less is an index that no other thread
            // gets. Each thread leaves on its first index past the end.
            size_t index = static_cast<size_t>(InterlockedIncrement(&next) - 1);
            if (index >= count)
                return;
            (*task)(index);
        }
    }
};

DWORD WINAPI DrainQueue(void* queue)
{
    static_cast<TaskQueue*>(queue)->Drain();
    return 0;
}

}  // namespace

void RunTasks(size_t count, const std::function<void(size_t)>& task)
{
    TaskQueue queue{&task, count, 0};
    // With 4 processors and 5 tasks this is 4: three new threads and the calling one.
    size_t helpers = std::min<size_t>({static_cast<size_t>(Processors()), kMaxWorkerThreads, count});
    std::vector<HANDLE> threads;
    for (size_t i = 1; i < helpers; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, DrainQueue, &queue, 0, nullptr);
        if (!thread)
            break;
        threads.push_back(thread);
    }
    queue.Drain();
    // The counter may run out while helpers are still in a task, and queue lives in this frame, so
    // all must end before the return.
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

// work_ is declared before thread_ and so is set before the thread can read it. Without a thread
// the work is done when the constructor returns.
Worker::Worker(std::function<void()> work) : work_(std::move(work)), thread_(nullptr)
{
    thread_ = CreateThread(nullptr, 0, Start, this, 0, nullptr);
    if (!thread_)
        work_();
}

Worker::~Worker() { Join(); }

// The handle is cleared, so a second call, or the destructor after a Join, does nothing.
void Worker::Join()
{
    if (!thread_)
        return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

unsigned long __stdcall Worker::Start(void* self)
{
    static_cast<Worker*>(self)->work_();
    return 0;
}

}  // namespace host
