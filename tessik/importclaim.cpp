// The flag that lets one export call run at a time.
#include "importclaim.h"

#include <windows.h>

namespace {

LONG callRunning;  // 1 while one of the exports runs

}  // namespace

ImportCall::ImportCall() : admitted_(InterlockedCompareExchange(&callRunning, 1, 0) == 0) {}

ImportCall::~ImportCall()
{
    if (admitted_)
        InterlockedExchange(&callRunning, 0);
}
