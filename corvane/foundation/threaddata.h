// threaddata: the stop handshake objects that a browse object shares with a worker
// thread (two auto-reset events, two semaphores) and the owning browse object.
// Kept for the binary interface only (docs/architecture.md, "What programs bind to"):
// nothing in Corvane creates one or starts a worker; another program may, and
// listviewTerminate then stops its worker.
#ifndef CORVANE_THREADDATA_H
#define CORVANE_THREADDATA_H

#include "base.h"

class listview;

class CORVANE_API threaddata : public base {
public:
    threaddata();
    ~threaddata();
    CORVANE_DELETING_DESTRUCTOR(threaddata)
    int Validate() const override;

    int threaddataInitialize(listview* owner);
    int threaddataTerminate();
    void* threaddataGetTerminate();
    void* threaddataGetIsTerminated();
    void* threaddataGetDivisionShow();
    void* threaddataGetDivisionHide();

protected:
    listview* owner;
    void* terminateEvent;     // set by the owner: stop
    void* isTerminatedEvent;  // set by the worker: stopped
    void* divisionShow;
    void* divisionHide;

private:
    void CloseHandles();
};

#endif
