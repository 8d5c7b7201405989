// A bounded reader over bytes the host did not write (the library's cell table): a
// span and a cursor whose reads fail at the end instead of running past it.
#ifndef HOST_READER_H
#define HOST_READER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return size_ - position_; }

    bool Skip(size_t count)
    {
        if (count > Remaining())
            return false;
        position_ += count;
        return true;
    }
    // Little-endian, as the cell table is laid out.
    bool ReadWord(uint16_t* value) { return ReadLittleEndian(value); }
    bool ReadDword(uint32_t* value) { return ReadLittleEndian(value); }
    // The DWORD at offset, wherever the cursor is; the cursor does not move.
    bool ReadDwordAt(size_t offset, uint32_t* value) const
    {
        if (offset > size_ || sizeof(uint32_t) > size_ - offset)
            return false;
        *value = LittleEndianAt<uint32_t>(offset);
        return true;
    }
    // A NUL-terminated text of at most maxLength bytes before the NUL; the cursor
    // moves past the NUL.
    bool ReadText(size_t maxLength, const char** text, size_t* length)
    {
        size_t limit = Remaining() < maxLength + 1 ? Remaining() : maxLength + 1;
        const void* nul = memchr(data_ + position_, 0, limit);
        if (!nul)
            return false;
        *text = reinterpret_cast<const char*>(data_ + position_);
        *length = static_cast<size_t>(static_cast<const unsigned char*>(nul) - (data_ + position_));
        position_ += *length + 1;
        return true;
    }

private:
    template <typename T>
    T LittleEndianAt(size_t offset) const
    {
        T result = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            result = static_cast<T>(result | (static_cast<T>(data_[offset + i]) << (8 * i)));
        return result;
    }
    template <typename T>
    bool ReadLittleEndian(T* value)
    {
        if (sizeof(T) > Remaining())
            return false;
        *value = LittleEndianAt<T>(position_);
        position_ += sizeof(T);
        return true;
    }

    const unsigned char* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace host

#endif
