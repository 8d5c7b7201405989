// Texts built into fixed buffers: appends that refuse rather than cut, and the copy
// into a caller's buffer that never leaves half a character (see textcursor.h for
// walking such texts).
#ifndef CORVANE_BOUNDEDTEXT_H
#define CORVANE_BOUNDEDTEXT_H

#include <cstddef>

// wsprintfA writes at most 1024 characters and the terminator.
constexpr int FORMAT_OUTPUT_SIZE = 1025;

// Appends text to the terminated text in buffer (size bytes); false, with buffer
// unchanged, when the result would not fit.
bool AppendText(char* buffer, size_t size, const char* text);

// Writes exactly length bytes: the text, then zero bytes. A text that does not fit is
// cut to length - 1 bytes and terminated, and the bytes of a character left without
// its last ones are cut as well. length 0 writes nothing.
void CopyCutWhole(char* buffer, unsigned long length, const char* text);

#endif
