// A span of bytes from outside with a cursor: every read checks the bytes left and
// fails, leaving the cursor where it was, instead of running past the end.
#ifndef TESSIK_BYTEREADER_H
#define TESSIK_BYTEREADER_H

#include <windows.h>

#include <cstring>

class ByteReader {
public:
    ByteReader() : begin_(nullptr), size_(0), position_(0) {}
    ByteReader(const void* data, DWORD size)
        : begin_(static_cast<const BYTE*>(data)), size_(data ? size : 0), position_(0) {}

    DWORD Remaining() const { return size_ - position_; }
    DWORD Position() const { return position_; }
    const BYTE* Here() const { return begin_ + position_; }
    const BYTE* Begin() const { return begin_; }
    bool AtEnd() const { return position_ == size_; }

    bool Skip(DWORD count)
    {
        if (count > Remaining())
            return false;
        position_ += count;
        return true;
    }

    // The next count bytes, in place.
    bool Take(DWORD count, const BYTE** bytes)
    {
        if (count > Remaining())
            return false;
        *bytes = Here();
        position_ += count;
        return true;
    }

    // The next count bytes as a reader of their own.
    bool TakeReader(DWORD count, ByteReader* part)
    {
        const BYTE* bytes;
        if (!Take(count, &bytes))
            return false;
        *part = ByteReader(bytes, count);
        return true;
    }

    bool ReadWord(WORD* value) { return ReadRaw(value, sizeof *value); }
    bool ReadDword(DWORD* value) { return ReadRaw(value, sizeof *value); }
    bool ReadDouble(double* value) { return ReadRaw(value, sizeof *value); }

    // True when [bytes, bytes + count) lies within the span.
    bool Contains(const void* bytes, DWORD count) const
    {
        const BYTE* p = static_cast<const BYTE*>(bytes);
        if (!begin_ || p < begin_ || p > begin_ + size_)
            return false;
        return count <= static_cast<DWORD>(begin_ + size_ - p);
    }

private:
    bool ReadRaw(void* out, DWORD count)
    {
        const BYTE* bytes;
        if (!Take(count, &bytes))
            return false;
        memcpy(out, bytes, count);  // values in client buffers are not aligned
        return true;
    }

    const BYTE* begin_;
    DWORD size_;
    DWORD position_;
};

#endif
