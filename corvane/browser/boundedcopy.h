// The bounded copy of a text into a caller's buffer that never leaves half a character.
#ifndef CORVANE_BOUNDEDCOPY_H
#define CORVANE_BOUNDEDCOPY_H

// Writes exactly length bytes: the text, then zero bytes. A text that does not fit is
// cut to length - 1 bytes and terminated, and a lead byte left without its trail byte
// is cut as well. length 0 writes nothing.
void CopyCutWhole(char* buffer, unsigned long length, const char* text);

#endif
