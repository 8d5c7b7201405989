// A memory block of the client library, held through its handle: locked on demand,
// unlocked and freed when the guard goes (or earlier, by Release).
#ifndef CORVANE_CLIENTBLOCK_H
#define CORVANE_CLIENTBLOCK_H

#include "entrypoints.h"

class ClientBlock {
public:
    ClientBlock() : handle(0), data(nullptr) {}
    ~ClientBlock() { Release(); }

    // Where a client call stores a new block's handle; the guard must hold none.
    MEMHANDLE* Receive() { return &handle; }
    MEMHANDLE Get() const { return handle; }
    // The block's bytes, locked once; null when the library refuses.
    BYTE* Lock();
    void Unlock();
    // Unlocks and frees the block, if any.
    void Release();

private:
    ClientBlock(const ClientBlock&) = delete;
    ClientBlock& operator=(const ClientBlock&) = delete;

    MEMHANDLE handle;
    BYTE* data;  // non-null while locked
};

#endif
