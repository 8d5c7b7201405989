// ByteReader and ByteWriter: every access is checked against the span first.
#include <cstring>

#include "client/bytespan.h"

// Both spans: offset and length are checked apart, so their sum cannot wrap.
static bool Fits(unsigned long size, unsigned long offset, unsigned long length)
{
    // The first test keeps size - offset from wrapping: in 10 bytes, offset 8 with length 4 fails
    // because 4 > 2.
    return offset <= size && length <= size - offset;
}

bool ByteReader::Slice(unsigned long offset, unsigned long length, ByteReader* out) const
{
    if (!Fits(size, offset, length))
        return false;
    *out = ByteReader(bytes + offset, length);
    return true;
}

bool ByteReader::Seek(unsigned long offset)
{
    // Seeking to size itself is allowed and leaves nothing to read; a larger offset would make
    // Remaining wrap.
    if (offset > size)
        return false;
    cursor = offset;
    return true;
}

bool ByteReader::ReadBytes(void* out, unsigned long count)
{
    if (count > Remaining())
        return false;
    memcpy(out, bytes + cursor, count);
    cursor += count;
    return true;
}

bool ByteReader::ReadByte(BYTE* value)
{
    return ReadBytes(value, 1);
}

bool ByteReader::ReadWord(WORD* value)
{
    // Built low byte first, whatever the alignment: 0x34, 0x12 gives 0x1234.
    BYTE pair[2];
    if (!ReadBytes(pair, sizeof pair))
        return false;
    *value = static_cast<WORD>(pair[0] | (pair[1] << 8));
    return true;
}

bool ByteReader::ReadText(char* out, unsigned long width)
{
    if (width > Remaining())
        return false;
    const BYTE* field = bytes + cursor;
    unsigned long length = 0;
    while (length < width && field[length])
        ++length;
    memcpy(out, field, length);
    out[length] = '\0';
    // Passes the whole field even when the text stops early: "abc" in 8 bytes gives length 3 but
    // moves the cursor by 8, to the next field.
    cursor += width;
    return true;
}

bool ByteWriter::Slice(unsigned long offset, unsigned long length, ByteWriter* out) const
{
    // The new span writes into the same memory with its own cursor at 0; this one's cursor stays
    // put.
    if (!Fits(size, offset, length))
        return false;
    *out = ByteWriter(bytes + offset, length);
    return true;
}

bool ByteWriter::Seek(unsigned long offset)
{
    if (offset > size)
        return false;
    cursor = offset;
    return true;
}

bool ByteWriter::WriteBytes(const void* in, unsigned long count)
{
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
    while (length < width && text[length])
        ++length;
    // A text of width bytes or more fills the field with no terminator. If Fill is refused, the
    // text is already written and the cursor is past it.
    return WriteBytes(text, length) && Fill(0, width - length);
}
