// The bound of every pointer a caller hands the library: the bytes it reads there
// (texts, lists, a time, a position) and the bytes it writes (out buffers, handles,
// lengths). A pointer is good for as many bytes as lie, from it, in the locked block
// that holds it or, in the caller's own memory, in the committed region that holds it
// as VirtualQuery tells it at this call (nothing is remembered: the caller may release
// or protect its memory between calls). A pointer that does not hold what the call
// needs is refused and counted as misuse; the library never faults on it.
#ifndef TAMBYLIB_LIB_CALLERPOINTER_H
#define TAMBYLIB_LIB_CALLERPOINTER_H

#include <cstddef>

namespace tamby {

enum class Access { kRead, kWrite };

// The one bound: how many of the wanted bytes at pointer may be read, or written;
// 0 for a null pointer, for memory that is not committed or not so accessible, and
// for the library's own memory outside a locked block.
size_t CallerExtent(const void* pointer, size_t wanted, Access access);

// Whether size bytes at pointer may be read (written); a pointer that does not hold
// them is counted as misuse. A size of 0 needs nothing.
bool CallerReads(const void* pointer, size_t size);
bool CallerWrites(void* pointer, size_t size);
template <typename T>
bool CallerWritesOut(T* out)
{
    return CallerWrites(out, sizeof *out);
}

// A caller's text of at most most bytes, ending early at a NUL, scanned only within
// readable memory: its length before the NUL, or most when no NUL comes within most
// bytes. false, counted as misuse, when the readable memory ends first.
bool CallerText(const char* text, size_t most, size_t* length);

}  // namespace tamby

#endif
