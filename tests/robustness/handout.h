// Tessik's layer: what the client library hands Tessik, changed on the way. Tessik's
// imports of the entry read and of the item lookup are patched, so that the entry
// buffers (lengths, counts, indent levels, text lists; shortened or extended) and the
// "$ViewFormat" value (versions, flags, column counts, sizes; shortened, extended, or
// said to be longer than its memory) reach Tessik as no library check would let them;
// and one answer of another call (a translation, a record, a text-list item, a time
// or formula text) claims more than was written or points elsewhere. Tessik must then
// fail with 5 or succeed with a sound table.
#ifndef TESTS_ROBUSTNESS_HANDOUT_H
#define TESTS_ROBUSTNESS_HANDOUT_H

#include <windows.h>

#include <string>

#include "mutator.h"

namespace robust {

struct HandOutPlan {
    // kCutAtField: the entry buffer ends cutPast bytes after the first field named
    // cutField begins, so that the rest of it lies past the buffer.
    enum Target { kEntries, kEntryCount, kDesign, kDesignLength, kAnswer, kCutAtField };
    Target target = kEntries;
    const char* cutField = nullptr;
    unsigned cutPast = 0;
    Mutator* mutator = nullptr;
    unsigned answerAt = 0;   // kAnswer: which call of those that answer lengths lies
    std::string applied;     // what was changed, "" while nothing was
    bool mustFail = false;   // set when the change leaves Tessik no choice but 5
    bool leftLocked = false; // a substitute value was still locked at TBXNoteClose
};

// Patches Tessik's imports for the life of the process; false when it cannot.
bool InstallHandOut(HMODULE tessik);
// The plan of the next import; null passes every answer through unchanged.
void SetHandOutPlan(HandOutPlan* plan);

}  // namespace robust

#endif
