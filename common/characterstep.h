// The whole-character step of the process's ANSI code page: how many bytes the
// character at a byte takes, by lead bytes in a double-byte code page and by UTF-8
// sequences under code page 65001. Corvane's text cursor and Tessik's text walk step
// by it.
#ifndef COMMON_CHARACTERSTEP_H
#define COMMON_CHARACTERSTEP_H

#include <cstddef>

// Bytes that a character starting with first takes: 2 for a lead byte of a double-byte
// code page, 2 to 4 for the first byte of a UTF-8 sequence, else 1.
size_t CharacterBytesNeeded(unsigned char first);

// Bytes of the character at at, of the available bytes there (at least 1); *half is set
// when they end before the character does. A UTF-8 sequence broken by a byte that
// cannot continue it is a character of the bytes before that one; the trail byte of a
// double-byte character is not looked at.
size_t CharacterSize(const char* at, size_t available, bool* half);

#endif
