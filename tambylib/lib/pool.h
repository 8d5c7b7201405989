// The library's own memory, where every block it hands out lies: regions it allocates
// for itself, in which each block has a header of the library's own and a front guard
// before the caller's bytes and a rear guard after them, so that no platform call
// recovers the block from the pointer a lock gives. Released blocks are poisoned and
// held back before their room is used again.
//
// Two layouts, chosen by the environment variable TAMBY_LAYOUT when the first block
// is placed:
//  1 (default) packed: blocks of size classes carved from arenas of 1 MiB (large ones
//    in regions of their own), the caller's bytes 24 bytes into the block;
//  2 spread: every block in pages of its own, its rear guard ending the last committed
//    page and an inaccessible page after it whatever the block's size, so that a read
//    past the guard faults; the caller's bytes 48 bytes into the block.
//
// The pools' bookkeeping (free lists, held blocks, regions) lies in the library's own
// heap, never in the bytes of a block: a caller that writes past a block damages at
// most guards and poison, which are checked, never a link that is followed.
#ifndef TAMBYLIB_LIB_POOL_H
#define TAMBYLIB_LIB_POOL_H

#include <windows.h>

namespace tamby {

enum class Layout { kPacked = 1, kSpread = 2 };
Layout CurrentLayout();

// Where a block lies.
struct Placement {
    BYTE* data = nullptr;    // the caller's bytes
    DWORD size = 0;
    BYTE* start = nullptr;   // the block: header, front guard, the caller's bytes, rear guard
    DWORD total = 0;
    BYTE* region = nullptr;  // the region of the block's own, when it has one
};

// size zero-filled bytes with their header and guards; false when there is no memory.
bool PlaceBlock(DWORD size, Placement* out);
// A new size for a placed block: in place when its room allows, else moved (bytes
// kept, the old place released). Bytes beyond the old size are zero. False when there
// is no memory; the block is then unchanged.
bool ResizeBlock(Placement* block, DWORD size);
// Poisons the block and holds its room back.
void ReleasePlacement(const Placement& block);

// Checks the poison of every freed room, held back or ready for reuse; poison that
// changed (a write past a neighbour, or into freed memory) is counted as damage and
// laid again, so that it is counted once, when it is looked for.
void CheckFreedRooms();

// Whether the header and both guards are as they were placed; RestoreGuards rewrites
// them, so that damage is counted once.
bool GuardsIntact(const Placement& block);
void RestoreGuards(const Placement& block);

// Whether pointer lies in a region of the pools (in a block or not).
bool InPools(const void* pointer);

}  // namespace tamby

#endif
