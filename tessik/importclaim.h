// One export call at a time, from whatever thread: every export enters through an
// ImportCall, which takes an interlocked flag on entry and gives it back on return. A
// call that finds the flag taken (another thread's call running, or a call re-entered
// from the warning box's message loop) is not admitted and touches nothing. Nothing
// is remembered of the calling threads.
#ifndef TESSIK_IMPORTCLAIM_H
#define TESSIK_IMPORTCLAIM_H

class ImportCall {
public:
    ImportCall();
    ~ImportCall();
    ImportCall(const ImportCall&) = delete;
    ImportCall& operator=(const ImportCall&) = delete;

    bool Admitted() const { return admitted_; }

private:
    const bool admitted_;
};

#endif
