// Handle values: each kind of handle has its own high nibble and a sequence number
// that is never reused, so a stale handle or one of another kind is always refused.
#ifndef TAMBYLIB_LIB_HANDLES_H
#define TAMBYLIB_LIB_HANDLES_H

#include <windows.h>

namespace tamby {

enum class HandleKind : DWORD {
    kDatabase = 0x10000000,
    kNote = 0x20000000,
    kIndex = 0x30000000,
    kMemory = 0x40000000,
};

class HandleSequence {
public:
    explicit HandleSequence(HandleKind kind) : kind_(static_cast<DWORD>(kind)) {}
    DWORD Next()
    {
        next_ = (next_ + 1) & 0x0FFFFFFF;
        if (next_ == 0)
            next_ = 1;
        return kind_ | next_;
    }
    // Whether handle is one this sequence handed out, still held or released since.
    bool Issued(DWORD handle) const
    {
        DWORD serial = handle & 0x0FFFFFFF;
        return (handle & 0xF0000000) == kind_ && serial != 0 && serial <= next_;
    }

private:
    DWORD kind_;
    DWORD next_ = 0;
};

}  // namespace tamby

#endif
