// Fixed sizes and layouts that several files of Corvane share; a constant one file
// uses stands in that file.
#ifndef CORVANE_LIMITS_H
#define CORVANE_LIMITS_H

// Texts: paths and names (MAX_PATH), resource strings.
constexpr int PATH_BUFFER_SIZE = 260;
constexpr int RESOURCE_STRING_SIZE = 256;

// Profile files: value buffer, key buffer (63 bytes and the terminator), and the step
// by which the buffer for a section's key list grows.
constexpr int INI_VALUE_SIZE = 260;
constexpr int INI_KEY_SIZE = 64;
constexpr unsigned long INI_KEY_LIST_STEP = 5096;

// set: the slot layout.
constexpr unsigned long SET_FLAGS_SIZE = 2;       // flag word before each entry
constexpr unsigned short SET_SLOT_REMOVED = 0x0001;
constexpr unsigned short SET_SLOT_UPDATED = 0x0002;
constexpr unsigned short SET_SLOT_NAMED = 0x0100;

#endif
