// Texts built into fixed buffers by the client access code.
#ifndef CORVANE_BOUNDEDTEXT_H
#define CORVANE_BOUNDEDTEXT_H

#include <cstddef>

// wsprintfA writes at most 1024 characters and the terminator.
constexpr int FORMAT_OUTPUT_SIZE = 1025;

// Appends text to the terminated text in buffer (size bytes); false, with buffer
// unchanged, when the result would not fit.
bool AppendText(char* buffer, size_t size, const char* text);

#endif
