// main of the suite's test programs: the tests, then this process's figures. Run with
// --overrun it writes past a heap block on purpose, so that a test can see that the
// heap checking the suite runs under catches it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "report.h"
#include "suite.h"
#include "tests/support/threadstarts.h"

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], robust::kOverrunArgument) == 0)
        return robust::OverrunOnPurpose();
    robust::InstallCrashReport();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // A shuffled pass repeats the cases of the runs one test at a time, which count them.
    if (!GTEST_FLAG_GET(shuffle))
        robust::SaveFigures();
    if (robust::ProcessFigures().cases > 0)
        printf("%s\n", robust::FiguresLine(robust::ProcessFigures()).c_str());
    support::WaitForStartingThreads();
    return result;
}
