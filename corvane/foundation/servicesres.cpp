// The per-process service resource: a res on Corvane's own module, held in a
// process-wide set of {process id, res} entries that owns each res.
#include <windows.h>

#include "browser/ldlist.h"
#include "foundation/guards.h"
#include "foundation/res.h"
#include "foundation/services.h"

namespace {

struct ServiceEntry {
    DWORD processId;
    res* resource;
};
static_assert(sizeof(ServiceEntry) == SERVICES_ENTRY_SIZE, "registry entry layout");

// Constructed at load, emptied and terminated by servicesServicesResTerminate.
set registry;

}  // namespace

int servicesServicesResInitialize(char* unused)
{
    // Also after a failed initialisation, whose lock is still there.
    if (!registry.IsInitialized() || !registry.Validate())
        registry.setInitialize(SERVICES_ENTRY_SIZE);
    ServiceEntry entry = {GetCurrentProcessId(), new res};
    if (!entry.resource)
        return 0;
    if (entry.resource->resInitialize(ldlistGetInstance()) && registry.setAdd(&entry))
        return 1;
    entry.resource->resTerminate();
    delete entry.resource;
    return 0;
}

int servicesServicesResTerminate()
{
    const DWORD process = GetCurrentProcessId();
    int removed = 0;
    {
        IteratorScope entries(&registry);
        ServiceEntry entry;
        for (int more = entries.open && entries.walk.iteratorFirst(&entry); more;
             more = entries.walk.iteratorNext(&entry)) {
            if (entry.processId != process)
                continue;
            entry.resource->resTerminate();
            delete entry.resource;
            entries.walk.iteratorRemove();
            removed = 1;
        }
    }  // the iterator's end compacts the registry
    if (registry.setQuantity() == 0)
        registry.setTerminate();
    return removed;
}

int servicesGetServicesRes(res** out)
{
    if (!out)
        return 0;
    const DWORD process = GetCurrentProcessId();
    IteratorScope entries(&registry);
    ServiceEntry entry;
    for (int more = entries.open && entries.walk.iteratorFirst(&entry); more;
         more = entries.walk.iteratorNext(&entry)) {
        if (entry.processId == process) {
            *out = entry.resource;
            return 1;
        }
    }
    return 0;
}
