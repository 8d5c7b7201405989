// Tessik's exports, its cell table and its result codes, as its own code and tests
// name them: the hosts' public header (include/corvane_tessik.h) is their one home.
#ifndef TESSIK_H
#define TESSIK_H

#include "include/corvane_tessik.h"

#endif
