// What the test programs of the suite share: the heap-checking canary, the client of a
// test with its checker, and the campaign runs with the seeds fixed for make test.
#ifndef TESTS_ROBUSTNESS_SUITE_H
#define TESTS_ROBUSTNESS_SUITE_H

#include <string>

#include <gtest/gtest.h>

#include "campaigns.h"
#include "report.h"

namespace robust {

// Run with this argument, a test program writes one byte past a heap block and
// validates its heaps as after every case; the canary test expects Wine's report.
extern const char kOverrunArgument[];
int OverrunOnPurpose();

// A test's verdict on a report, once its last case is finished: its problems, if any,
// as the failure message.
::testing::AssertionResult Clean(Report& report);

}  // namespace robust

#endif
