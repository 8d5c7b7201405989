// A number as the shortest printf "%.Pg" text, P at least six, that reads back as it.
#ifndef TESSIK_NUMBERTEXT_H
#define TESSIK_NUMBERTEXT_H

#include <cstddef>

// Writes the text and its NUL into out (size bytes); gives the text's length.
int FormatNumber(double value, char* out, size_t size);

#endif
