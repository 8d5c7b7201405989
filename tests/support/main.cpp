// main of the test programs: googletest's, then no exit while a thread is still starting
// (see threadstarts.h).
#include <gtest/gtest.h>

#include "threadstarts.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    support::WaitForStartingThreads();
    return result;
}
