// The vectored handler behind AccessViolations: it counts and lets the search go on.
#include "accessviolations.h"

namespace support {

namespace {

volatile LONG raised = 0;

LONG CALLBACK CountAccessViolation(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
        InterlockedIncrement(&raised);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

AccessViolations::AccessViolations() : handler_(AddVectoredExceptionHandler(1, CountAccessViolation))
{
    InterlockedExchange(&raised, 0);
}

AccessViolations::~AccessViolations()
{
    if (handler_)
        RemoveVectoredExceptionHandler(handler_);
}

LONG AccessViolations::Count() const
{
    return handler_ ? raised : -1;
}

}  // namespace support
