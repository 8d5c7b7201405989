// Message: the diagnostic sink. It has no effect by design.
#include "base.h"

void Message(char* format, ...)
{
    (void)format;
}
