// A span of bytes from outside (the client library's blocks, Tessik's cell table) with
// a cursor: every read checks the bytes left and fails, leaving the cursor where it
// was, instead of running past the end. Shared by Corvane's workspace reader, Tessik's
// design and entry readers and the sample host's cell table reader. Values are
// little-endian and not aligned.
#ifndef COMMON_BYTEREADER_H
#define COMMON_BYTEREADER_H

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

    bool Seek(DWORD offset)
    {
        if (offset > size_)
            return false;
        position_ = offset;
        return true;
    }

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

    // length bytes at offset as a reader of their own; the cursor does not move.
    // Offset and length are checked apart, so their sum cannot wrap.
    bool Slice(DWORD offset, DWORD length, ByteReader* part) const
    {
        if (offset > size_ || length > size_ - offset)
            return false;
        *part = ByteReader(begin_ + offset, length);
        return true;
    }

    bool ReadBytes(void* out, DWORD count)
    {
        const BYTE* bytes;
        if (!Take(count, &bytes))
            return false;
        memcpy(out, bytes, count);
        return true;
    }
    bool ReadByte(BYTE* value) { return ReadBytes(value, sizeof *value); }
    bool ReadWord(WORD* value) { return ReadBytes(value, sizeof *value); }
    bool ReadDword(DWORD* value) { return ReadBytes(value, sizeof *value); }
    bool ReadDouble(double* value) { return ReadBytes(value, sizeof *value); }

    // A text field of width bytes: its bytes up to the first zero or the end of the
    // field go to out (width + 1 bytes) with a terminator; the cursor passes the field.
    bool ReadText(char* out, DWORD width)
    {
        const BYTE* field;
        if (!Take(width, &field))
            return false;
        DWORD length = 0;
        while (length < width && field[length])
            ++length;
        memcpy(out, field, length);
        out[length] = '\0';
        return true;
    }

    // The DWORD at offset, wherever the cursor is; the cursor does not move.
    bool ReadDwordAt(DWORD offset, DWORD* value) const
    {
        if (offset > size_ || sizeof *value > size_ - offset)
            return false;
        memcpy(value, begin_ + offset, sizeof *value);
        return true;
    }

    // A NUL-terminated text of at most maxLength bytes before the NUL, in place; the
    // cursor passes the NUL. false when no NUL comes within maxLength + 1 bytes.
    bool ReadTerminated(DWORD maxLength, const char** text, DWORD* length)
    {
        DWORD limit = Remaining() <= maxLength ? Remaining() : maxLength + 1;
        const void* nul = memchr(Here(), 0, limit);
        if (!nul)
            return false;
        *text = reinterpret_cast<const char*>(Here());
        *length = static_cast<DWORD>(static_cast<const BYTE*>(nul) - Here());
        position_ += *length + 1;
        return true;
    }

    // True when [bytes, bytes + count) lies within the span.
    bool Contains(const void* bytes, DWORD count) const
    {
        const BYTE* p = static_cast<const BYTE*>(bytes);
        if (!begin_ || p < begin_ || p > begin_ + size_)
            return false;
        return count <= static_cast<DWORD>(begin_ + size_ - p);
    }

private:
    const BYTE* begin_;
    DWORD size_;
    DWORD position_;
};

#endif
