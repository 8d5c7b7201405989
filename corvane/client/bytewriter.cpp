// ByteWriter: every write is checked against the span first.
#include <cstring>

#include "bytewriter.h"

// Offset and length are checked apart, so their sum cannot wrap.
static bool Fits(unsigned long size, unsigned long offset, unsigned long length)
{
    return offset <= size && length <= size - offset;
}

bool ByteWriter::Slice(unsigned long offset, unsigned long length, ByteWriter* out) const
{
    if (!Fits(size, offset, length))
        return false;
    *out = ByteWriter(bytes + offset, length);
    return true;
}

bool ByteWriter::Seek(unsigned long offset)
{
    // An offset equal to size is accepted and leaves no room; the bound keeps size - cursor from
    // wrapping in the writes.
    if (offset > size)
        return false;
    cursor = offset;
    return true;
}

bool ByteWriter::WriteBytes(const void* in, unsigned long count)
{
    // Checked before the copy, so a refused write changes neither the bytes nor the cursor.
    if (count > size - cursor)
        return false;
    memcpy(bytes + cursor, in, count);
    cursor += count;
    return true;
}

bool ByteWriter::Fill(BYTE value, unsigned long count)
{
    if (count > size - cursor)
        return false;
    memset(bytes + cursor, value, count);
    cursor += count;
    return true;
}

bool ByteWriter::WriteField(const char* text, unsigned long width)
{
    unsigned long length = 0;
    // Width is tested first, so text of width bytes or more is not read beyond them.
    while (length < width && text[length])
        ++length;
    // With width 8, "abc" becomes 3 text bytes and 5 zeros; the zeros overwrite what the block
    // held there.
    return WriteBytes(text, length) && Fill(0, width - length);
}
