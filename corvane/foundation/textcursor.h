// TextCursor: walks NUL-terminated multibyte text of the system code page one whole
// character at a time, never past a known end.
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
    // Steps over the character at the cursor (both bytes of a double-byte one; a lead
    // byte right before the terminator or the end counts alone). false at the end.
    bool Next();

private:
    const char* at;
    const char* end;
};

#endif
