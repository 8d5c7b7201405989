// Fixed sizes and layouts of Corvane, in one place. Other parts of the library add
// their own constants here.
#ifndef CORVANE_LIMITS_H
#define CORVANE_LIMITS_H

// Texts: paths and names (MAX_PATH), resource strings.
constexpr int PATH_BUFFER_SIZE = 260;
constexpr int RESOURCE_STRING_SIZE = 256;
// The longest directory part servicesTrimToPath keeps.
constexpr int DIRECTORY_PART_MAX = 255;

// Profile files: value buffer, key buffer (63 bytes and the terminator), and the step
// by which the buffer for a section's key list grows.
constexpr int INI_VALUE_SIZE = 260;
constexpr int INI_KEY_SIZE = 64;
constexpr unsigned long INI_KEY_LIST_STEP = 5096;

// set: slot layout, growth and the name index.
constexpr unsigned long SET_FLAGS_SIZE = 2;       // flag word before each entry
constexpr unsigned short SET_SLOT_REMOVED = 0x0001;
constexpr unsigned short SET_SLOT_UPDATED = 0x0002;
constexpr unsigned short SET_SLOT_NAMED = 0x0100;
constexpr unsigned long SET_MIN_CAPACITY = 3;
constexpr unsigned long SET_FIRST_STEP = 3;
constexpr int SET_NAME_SIZE = 32;                 // 31 bytes and the terminator
constexpr unsigned long SET_NAME_RECORD_SIZE = 4 + SET_NAME_SIZE;  // slot number, name

// Registry of service resources: process id and res pointer.
constexpr unsigned long SERVICES_ENTRY_SIZE = 8;

#endif
