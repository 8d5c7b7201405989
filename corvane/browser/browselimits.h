// Fixed sizes of the database browser.
#ifndef CORVANE_BROWSELIMITS_H
#define CORVANE_BROWSELIMITS_H

#include "corvane/foundation/limits.h"

// Host buffer lengths: 1 to HOST_BUFFER_MAX are used as given; a longer one counts as
// HOST_BUFFER_OVERSIZE bytes.
constexpr unsigned long HOST_BUFFER_MAX = PATH_BUFFER_SIZE;
constexpr unsigned long HOST_BUFFER_OVERSIZE = 255;

// The highlight (title of the last database chosen) and the join format.
constexpr int HIGHLIGHT_SIZE = PATH_BUFFER_SIZE;
constexpr int JOIN_FORMAT_SIZE = PATH_BUFFER_SIZE;

// Location message: the system's error text must fit this buffer (characters).
constexpr unsigned long LOCATION_SYSTEM_TEXT_SIZE = 59;
// Language of the system's error text: the user's default language.
constexpr unsigned long LOCATION_TEXT_LANGUAGE = 0x400;

// Tree images: bitmaps 900, 901 and 902, in image-list order; initial list size.
constexpr int BROWSE_IMAGE_COUNT = 3;

#endif
