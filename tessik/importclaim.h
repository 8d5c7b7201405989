// Which thread may use the import state: the one whose MakeRangeFromView claimed it,
// until that thread's TermTessik. Every export enters through an ImportCall; a call
// that is not admitted leaves the state alone.
#ifndef TESSIK_IMPORTCLAIM_H
#define TESSIK_IMPORTCLAIM_H

#include "importstate.h"

class ImportCall {
public:
    enum Kind {
        Start,     // MakeRangeFromView: takes the claim, or keeps the caller's
        Continue,  // GetViewEntry: only on the thread that holds the claim
        End,       // TermTessik: the caller's claim, or a free one, given up on return
    };
    // An admitted call that finds the holder's thread ended first abandons the import
    // that thread left in state.
    ImportCall(Kind kind, ViewImportState* state);
    ~ImportCall();
    ImportCall(const ImportCall&) = delete;
    ImportCall& operator=(const ImportCall&) = delete;

    // False for a call from a thread other than the holder's, and for a call that
    // re-enters while one of the exports runs (from the warning box's message loop).
    bool Admitted() const { return admitted_; }

private:
    const Kind kind_;
    bool admitted_;
};

#endif
