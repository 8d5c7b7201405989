// The process's record of Corvane's module instance.
#include "instance.h"

namespace {

void* moduleInstance;

}  // namespace

void servicesRecordInstance(void* instance)
{
    moduleInstance = instance;
}

void* servicesGetInstance()
{
    return moduleInstance;
}
