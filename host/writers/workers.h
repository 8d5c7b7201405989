// Work spread over a few threads: the writers compress a workbook's blocks at once and
// print the table while a file is written. Without a thread to be had, the work runs
// on the calling thread; the results are the same either way.
#ifndef HOST_WORKERS_H
#define HOST_WORKERS_H

#include <cstddef>
#include <functional>

namespace host {

// The most threads a task runs on.
constexpr size_t kMaxWorkerThreads = 8;

// task(0) to task(count - 1) on up to kMaxWorkerThreads threads, this one among them;
// returns when every task is done. Tasks may run in any order and at once.
void RunTasks(size_t count, const std::function<void(size_t)>& task);

// A function running on a thread of its own from construction to Join (or destruction).
class Worker {
public:
    explicit Worker(std::function<void()> work);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    void Join();

private:
    static unsigned long __stdcall Start(void* self);

    std::function<void()> work_;
    void* thread_;
};

}  // namespace host

#endif
