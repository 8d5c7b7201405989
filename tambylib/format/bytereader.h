// A bounded little-endian reader over bytes that came from outside (file contents,
// callers' blocks): a span and a cursor whose reads fail, leaving the cursor where it
// was, instead of running past the end.
#ifndef TAMBYLIB_FORMAT_BYTEREADER_H
#define TAMBYLIB_FORMAT_BYTEREADER_H

#include <windows.h>

#include <cstddef>
#include <cstring>

namespace tambyfmt {

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : data_(static_cast<const BYTE*>(data)), size_(size) {}

    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    const BYTE* Here() const { return data_ + pos_; }

    bool Seek(size_t position)
    {
        if (position > size_)
            return false;
        pos_ = position;
        return true;
    }
    bool Skip(size_t count)
    {
        if (count > Remaining())
            return false;
        pos_ += count;
        return true;
    }
    bool Byte(BYTE* out)
    {
        if (Remaining() < 1)
            return false;
        *out = data_[pos_++];
        return true;
    }
    bool Word(WORD* out)
    {
        if (Remaining() < 2)
            return false;
        *out = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool Dword(DWORD* out)
    {
        if (Remaining() < 4)
            return false;
        *out = static_cast<DWORD>(data_[pos_]) | (static_cast<DWORD>(data_[pos_ + 1]) << 8) |
               (static_cast<DWORD>(data_[pos_ + 2]) << 16) | (static_cast<DWORD>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    // A view of count bytes at the cursor, which then moves past them.
    bool Bytes(size_t count, const BYTE** out)
    {
        if (count > Remaining())
            return false;
        *out = data_ + pos_;
        pos_ += count;
        return true;
    }
    bool Copy(void* out, size_t count)
    {
        const BYTE* bytes = nullptr;
        if (!Bytes(count, &bytes))
            return false;
        memcpy(out, bytes, count);
        return true;
    }

    // Fixed-offset reads that leave the cursor alone.
    bool WordAt(size_t offset, WORD* out) const
    {
        ByteReader at(*this);
        return at.Seek(offset) && at.Word(out);
    }
    bool DwordAt(size_t offset, DWORD* out) const
    {
        ByteReader at(*this);
        return at.Seek(offset) && at.Dword(out);
    }

private:
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Fixed-layout access to bytes whose size the caller has already checked.
inline WORD WordAt(const BYTE* in, size_t offset)
{
    return static_cast<WORD>(in[offset] | (in[offset + 1] << 8));
}

inline void PutWord(BYTE* at, WORD value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

inline void PutDword(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace tambyfmt

#endif
