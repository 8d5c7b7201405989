// The canary and the verdict.
#include "suite.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "watch.h"

namespace robust {

const char kOverrunArgument[] = "--overrun";

int OverrunOnPurpose()
{
    const size_t size = 24;
    char* block = static_cast<char*>(malloc(size));
    if (!block)
        return 0;
    volatile char* bytes = block;
    for (size_t i = 0; i <= size; ++i)  // one byte past the end
        bytes[i] = 'x';
    HeapsIntact();  // as after every case: Wine reports the damaged block
    free(block);
    return 0;  // only Wine's report may tell
}

::testing::AssertionResult Clean(Report& report)
{
    report.Finish();
    printf("outcomes: %s\n", report.OutcomesText().c_str());
    if (report.Clean())
        return ::testing::AssertionSuccess() << report.Counts().cases << " cases";
    return ::testing::AssertionFailure() << "after " << report.Counts().cases << " cases:\n" << report.Summary();
}

}  // namespace robust
