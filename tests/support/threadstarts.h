// Threads of a test process that are still starting. Wine crashes a process that ends
// while one of its threads is between creation and its first Windows code (segmentation
// fault, exit status 139, after the tests passed), and googletest creates such a thread
// late: the first per-thread use of its state on a thread (a SCOPED_TRACE, a failure)
// starts a thread that watches for that thread's end.
#ifndef TESTS_SUPPORT_THREADSTARTS_H
#define TESTS_SUPPORT_THREADSTARTS_H

namespace support {

// Waits until every other thread of this process has started, or timeoutMs has passed
// (then it says so on stderr and returns false). Call it on the main thread before the
// process ends.
bool WaitForStartingThreads(unsigned long timeoutMs = 10000);

}  // namespace support

#endif
