// TextCursor: walks NUL-terminated multibyte text of the process's ANSI code page one
// whole character at a time, never past a known end: by lead bytes in a double-byte
// code page, by UTF-8 sequences under code page 65001.
#ifndef CORVANE_TEXTCURSOR_H
#define CORVANE_TEXTCURSOR_H

#include <cstddef>

class TextCursor {
public:
    TextCursor(const char* begin, const char* stop) : at(begin), end(stop) {}
    // The text up to its terminator, looking at no more than limit bytes.
    static TextCursor Over(const char* text, size_t limit);

    // At the end of the span or on a terminator.
    bool AtEnd() const { return at >= end || *at == '\0'; }
    const char* Position() const { return at; }
    const char* End() const { return end; }
    // Steps over the character at the cursor (every byte of a multibyte one; a lead
    // byte whose following bytes are cut by the terminator or the end counts with the
    // bytes there are). false at the end.
    bool Next();

private:
    const char* at;
    const char* end;
};

// Bytes of the first length bytes of text that hold whole characters: a last character
// whose bytes run past length (or into a terminator) is left out.
size_t WholeCharacterLength(const char* text, size_t length);

#endif
