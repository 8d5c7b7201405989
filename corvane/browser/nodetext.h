// The bounded copy that fills a text field of a workspace tree node.
#ifndef CORVANE_NODETEXT_H
#define CORVANE_NODETEXT_H

#include "foundation/limits.h"

// Copies text into a field of PATH_BUFFER_SIZE bytes. A longer text is cut to the
// field without keeping the first byte of a double-byte character alone.
void CopyNodeText(char* field, const char* text);

#endif
