// ClientBlock: lock, unlock and free through the entry point table.
#include "clientblock.h"

BYTE* ClientBlock::Lock()
{
    if (!data && handle)
        data = static_cast<BYTE*>(tambyEntryPoints.OSLockObject(handle));
    return data;
}

void ClientBlock::Unlock()
{
    if (!data)
        return;
    tambyEntryPoints.OSUnlockObject(handle);
    data = nullptr;
}

void ClientBlock::Release()
{
    Unlock();
    if (handle)
        tambyEntryPoints.OSMemFree(handle);
    handle = 0;
}
