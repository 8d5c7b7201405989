// Bounded writes into the client library's blocks: a span with a cursor whose writes
// fail instead of running past the end (the reading side is common/bytereader.h).
#ifndef CORVANE_BYTEWRITER_H
#define CORVANE_BYTEWRITER_H

#include <windows.h>

class ByteWriter {
public:
    ByteWriter() : bytes(nullptr), size(0), cursor(0) {}
    ByteWriter(void* data, unsigned long length)
        : bytes(static_cast<BYTE*>(data)), size(data ? length : 0), cursor(0) {}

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
