// threaddata: two auto-reset events and two semaphores shared by an owner and a worker.
#include <windows.h>

#include <initializer_list>

#include "pinlayout.h"
#include "threaddata.h"

threaddata::threaddata()
    : owner(nullptr), terminateEvent(nullptr), isTerminatedEvent(nullptr), divisionShow(nullptr),
      divisionHide(nullptr)
{
    CORVANE_PIN_SIZE(threaddata, 32);
    CORVANE_PIN_OFFSET(threaddata, owner, 12);
    CORVANE_PIN_OFFSET(threaddata, terminateEvent, 16);
    CORVANE_PIN_OFFSET(threaddata, isTerminatedEvent, 20);
    CORVANE_PIN_OFFSET(threaddata, divisionShow, 24);
    CORVANE_PIN_OFFSET(threaddata, divisionHide, 28);
}

threaddata::~threaddata() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(threaddata)

int threaddata::Validate() const
{
    if (!terminateEvent || !isTerminatedEvent || !divisionShow || !divisionHide || !owner)
        return 0;
    return base::Validate();
}

void threaddata::CloseHandles()
{
    // Goes through the members' addresses so that each can be nulled; handles that were never
    // created are skipped.
    for (void** handle : {&terminateEvent, &isTerminatedEvent, &divisionShow, &divisionHide}) {
        if (*handle)
            CloseHandle(*handle);
        *handle = nullptr;
    }
}

int threaddata::threaddataInitialize(listview* newOwner)
{
    terminatedFlag = 0;
    initialisedFlag = 1;
    if (!newOwner)
        return 0;
    terminateEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Each step runs only if the one before it succeeded, so testing divisionHide alone covers all
    // four.
    isTerminatedEvent = terminateEvent ? CreateEventA(nullptr, FALSE, FALSE, nullptr) : nullptr;
    // Starts at 0 with a maximum of 1: a wait blocks until a release, and a second release before
    // any wait fails.
    divisionShow = isTerminatedEvent ? CreateSemaphoreA(nullptr, 0, 1, nullptr) : nullptr;
    divisionHide = divisionShow ? CreateSemaphoreA(nullptr, 0, 1, nullptr) : nullptr;
    if (!divisionHide) {
        // This object will not validate, so threaddataTerminate would leave them open.
        CloseHandles();
        return 0;
    }
    owner = newOwner;
    return Validate();
}

int threaddata::threaddataTerminate()
{
    terminatedFlag = 1;
    if (!Validate())
        return 0;
    CloseHandles();
    return 0;
}

void* threaddata::threaddataGetTerminate()
{
    return Validate() ? terminateEvent : nullptr;
}

void* threaddata::threaddataGetIsTerminated()
{
    return Validate() ? isTerminatedEvent : nullptr;
}

void* threaddata::threaddataGetDivisionShow()
{
    return Validate() ? divisionShow : nullptr;
}

void* threaddata::threaddataGetDivisionHide()
{
    return Validate() ? divisionHide : nullptr;
}

CORVANE_MSVC_VTABLE("??_7threaddata@@6B@", "_ZTV10threaddata");
