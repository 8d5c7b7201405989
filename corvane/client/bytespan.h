// Bounded access to bytes that come from outside (the client library's blocks): a
// span with a cursor whose reads and writes fail instead of running past the end.
#ifndef CORVANE_BYTESPAN_H
#define CORVANE_BYTESPAN_H

#include <windows.h>

class ByteReader {
public:
    ByteReader() : bytes(nullptr), size(0), cursor(0) {}
    ByteReader(const void* data, unsigned long size)
        : bytes(static_cast<const BYTE*>(data)), size(data ? size : 0), cursor(0) {}

    // length bytes at offset as a span of their own; false when they run past the end.
    bool Slice(unsigned long offset, unsigned long length, ByteReader* out) const;
    bool Seek(unsigned long offset);
    unsigned long Remaining() const { return size - cursor; }
    bool ReadByte(BYTE* value);
    bool ReadWord(WORD* value);  // little-endian
    bool ReadBytes(void* out, unsigned long count);
    // A text field of width bytes: its bytes up to the first zero or the end of the
    // field go to out (width + 1 bytes) with a terminator; the cursor passes the field.
    bool ReadText(char* out, unsigned long width);

private:
    const BYTE* bytes;
    unsigned long size;
    unsigned long cursor;
};

class ByteWriter {
public:
    ByteWriter() : bytes(nullptr), size(0), cursor(0) {}
    ByteWriter(void* data, unsigned long size)
        : bytes(static_cast<BYTE*>(data)), size(data ? size : 0), cursor(0) {}

    bool Slice(unsigned long offset, unsigned long length, ByteWriter* out) const;
    bool Seek(unsigned long offset);
    bool WriteBytes(const void* in, unsigned long count);
    bool Fill(BYTE value, unsigned long count);
    // text into a field of width bytes: at most width bytes of it, the rest zero.
    bool WriteField(const char* text, unsigned long width);

private:
    BYTE* bytes;
    unsigned long size;
    unsigned long cursor;
};

#endif
