// Walks over text of the process's ANSI code page character by character, so that cuts
// and tests of the last character never split a character: by lead bytes in a
// double-byte code page, by UTF-8 sequences under code page 65001.
#ifndef TESSIK_TEXTWALK_H
#define TESSIK_TEXTWALK_H

#include <windows.h>

// The most bytes of text (length bytes) that end on a character boundary and are at
// most limit.
DWORD KeepWholeCharacters(const char* text, DWORD length, DWORD limit);

// True when the last character of the NUL-terminated text is a single-byte backslash
// (a trail byte 0x5C of a double-byte character is not one).
bool EndsWithBackslash(const char* text);

// True when the NUL-terminated text ends in a character whose last bytes are missing.
bool EndsInHalfCharacter(const char* text);

// Bytes of a NUL-terminated text within at most limit bytes; limit when there is no
// NUL among them.
DWORD BoundedLength(const char* text, DWORD limit);

#endif
