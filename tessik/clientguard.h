// Guards for what Tessik opens in the client library within one export call: the run
// time, a database, a design note, a view index, a lock and a client memory block.
// Each destructor releases what its guard holds, so every path out of a step releases
// it; declared in opening order, they close in the reverse order.
#ifndef TESSIK_CLIENTGUARD_H
#define TESSIK_CLIENTGUARD_H

#include "corvane/client/tambyapi.h"

class ClientSession {
public:
    ClientSession() : started_(false) {}
    ~ClientSession() { End(); }
    bool Start()
    {
        started_ = TambyInit() == TAMBY_OK;
        return started_;
    }
    void End()
    {
        if (started_)
            TambyTerm();
        started_ = false;
    }

private:
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;
    bool started_;
};

class OpenDatabase {
public:
    OpenDatabase() : handle_(0) {}
    ~OpenDatabase() { Close(); }
    STATUS Open(const char* path) { return TBXDbOpen(path, &handle_); }
    DBHANDLE Get() const { return handle_; }
    void Close()
    {
        if (handle_)
            TBXDbClose(handle_);
        handle_ = 0;
    }

private:
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;
    DBHANDLE handle_;
};

class OpenNote {
public:
    OpenNote() : handle_(0) {}
    ~OpenNote() { Close(); }
    STATUS Open(DBHANDLE db, NOTEID id) { return TBXNoteOpen(db, id, 0, &handle_); }
    NOTEHANDLE Get() const { return handle_; }
    void Close()
    {
        if (handle_)
            TBXNoteClose(handle_);
        handle_ = 0;
    }

private:
    OpenNote(const OpenNote&) = delete;
    OpenNote& operator=(const OpenNote&) = delete;
    NOTEHANDLE handle_;
};

class OpenIndex {
public:
    OpenIndex() : handle_(0) {}
    ~OpenIndex() { Close(); }
    STATUS Open(DBHANDLE db, NOTEID view) { return TBXIndexOpen(db, db, view, 0, &handle_); }
    INDEXHANDLE Get() const { return handle_; }
    void Close()
    {
        if (handle_)
            TBXIndexClose(handle_);
        handle_ = 0;
    }

private:
    OpenIndex(const OpenIndex&) = delete;
    OpenIndex& operator=(const OpenIndex&) = delete;
    INDEXHANDLE handle_;
};

// A lock on client memory that someone else owns (an item value of an open note).
class MemoryLock {
public:
    explicit MemoryLock(MEMHANDLE memory) : memory_(memory), pointer_(memory ? OSLockObject(memory) : nullptr) {}
    ~MemoryLock() { Unlock(); }
    void* Get() const { return pointer_; }
    void Unlock()
    {
        if (pointer_)
            OSUnlockObject(memory_);
        pointer_ = nullptr;
    }

private:
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;
    MEMHANDLE memory_;
    void* pointer_;
};

// A client memory block handed to Tessik: unlocked (when locked here) and freed.
class ClientMemory {
public:
    ClientMemory() : memory_(0), pointer_(nullptr) {}
    ~ClientMemory() { Free(); }
    MEMHANDLE* Receive()
    {
        Free();
        return &memory_;
    }
    MEMHANDLE Get() const { return memory_; }
    void* Lock()
    {
        if (!pointer_ && memory_)
            pointer_ = OSLockObject(memory_);
        return pointer_;
    }
    void Free()
    {
        if (pointer_)
            OSUnlockObject(memory_);
        pointer_ = nullptr;
        if (memory_)
            OSMemFree(memory_);
        memory_ = 0;
    }

private:
    ClientMemory(const ClientMemory&) = delete;
    ClientMemory& operator=(const ClientMemory&) = delete;
    MEMHANDLE memory_;
    void* pointer_;
};

#endif
