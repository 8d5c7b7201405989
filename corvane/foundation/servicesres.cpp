// The per-process service resource: a res on Corvane's own module, held in a
// process-wide set of {process id, res} entries that owns each res.
#include <windows.h>

#include "guards.h"
#include "instance.h"
#include "res.h"
#include "services.h"

namespace {

// Registry of service resources: process id and res pointer.
constexpr unsigned long SERVICES_ENTRY_SIZE = 8;

struct ServiceEntry {
    DWORD processId;
    res* resource;
};
static_assert(sizeof(ServiceEntry) == SERVICES_ENTRY_SIZE, "registry entry layout");

// Constructed at load, emptied and terminated by servicesServicesResTerminate.
set registry;

// Calls visit(iterator, entry) for each entry of the calling process, in order, while
// it returns true.
template <typename Visit>
void WalkProcessEntries(Visit visit)
{
    const DWORD process = GetCurrentProcessId();
    IteratorScope entries(&registry);
    if (!entries.open)
        return;
    ServiceEntry entry;
    for (int more = entries.walk.iteratorFirst(&entry); more; more = entries.walk.iteratorNext(&entry)) {
        if (entry.processId == process && !visit(entries.walk, entry))
            return;
    }
}

}  // namespace

int servicesServicesResInitialize(char* /*unused*/)
{
    // Also after a failed initialisation, whose lock is still there.
    if (!registry.IsInitialized() || !registry.Validate())
        registry.setInitialize(SERVICES_ENTRY_SIZE);
    ServiceEntry entry = {GetCurrentProcessId(), new res};
    if (!entry.resource)
        return 0;
    if (entry.resource->resInitialize(servicesGetInstance()) && registry.setAdd(&entry))
        return 1;
    entry.resource->resTerminate();
    baseDelete(entry.resource);
    return 0;
}

int servicesServicesResTerminate()
{
    int removed = 0;
    WalkProcessEntries([&](iterator& walk, const ServiceEntry& entry) {
        entry.resource->resTerminate();
        baseDelete(entry.resource);
        walk.iteratorRemove();
        removed = 1;
        return true;
    });  // the walk's end compacts the registry
    if (registry.setQuantity() == 0)
        registry.setTerminate();
    return removed;
}

int servicesGetServicesRes(res** out)
{
    if (!out)
        return 0;
    int found = 0;
    WalkProcessEntries([&](iterator&, const ServiceEntry& entry) {
        *out = entry.resource;
        found = 1;
        return false;
    });
    return found;
}
