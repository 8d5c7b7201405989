// Tessik's own memory: fixed, zero-filled global-memory blocks, the copy of a cell text
// into one, and a guard that frees one unless it is handed on.
#ifndef TESSIK_GLOBALBLOCK_H
#define TESSIK_GLOBALBLOCK_H

#include <windows.h>

#include <cstring>

// A zero-filled fixed block of size bytes (at least one), null when there is none.
inline void* AllocateBlock(DWORD size)
{
    return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size ? size : 1);
}

inline void FreeBlock(void* block)
{
    if (block)
        GlobalFree(block);
}

// A new block holding length bytes of text and a NUL; null when memory is exhausted.
inline char* CopyCell(const char* text, DWORD length)
{
    char* cell = static_cast<char*>(AllocateBlock(length + 1));
    if (!cell)
        return nullptr;
    // Four bytes at a time, then the rest: cells are a few bytes long, and a call of the
    // C library's memcpy costs more than copying them in place.
    DWORD i = 0;
    for (; i + sizeof(DWORD) <= length; i += sizeof(DWORD))
        memcpy(cell + i, text + i, sizeof(DWORD));
    for (; i < length; ++i)
        cell[i] = text[i];
    return cell;
}

// Frees *slot and clears it.
template <typename T>
inline void FreeAndClear(T** slot)
{
    FreeBlock(*slot);
    *slot = nullptr;
}

class BlockGuard {
public:
    explicit BlockGuard(void* block = nullptr) : block_(block) {}
    ~BlockGuard() { FreeBlock(block_); }
    void* Get() const { return block_; }
    void Reset(void* block)
    {
        FreeBlock(block_);
        block_ = block;
    }
    // Hands the block on; the guard no longer frees it.
    void* Release()
    {
        void* block = block_;
        block_ = nullptr;
        return block;
    }

private:
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;
    void* block_;
};

#endif
