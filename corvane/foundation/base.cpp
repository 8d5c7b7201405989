// base: flags, validation and the zero-filling class allocation.
#include <windows.h>

#include "base.h"
#include "pinlayout.h"

base::base() : initialisedFlag(0), terminatedFlag(0)
{
    CORVANE_PIN_SIZE(base, 12);
    CORVANE_PIN_OFFSET(base, initialisedFlag, 4);  // after the vtable pointer
    CORVANE_PIN_OFFSET(base, terminatedFlag, 8);
}

base::base(const base& other)
    : initialisedFlag(other.initialisedFlag), terminatedFlag(other.terminatedFlag) {}

base& base::operator=(const base& other)
{
    initialisedFlag = other.initialisedFlag;
    terminatedFlag = other.terminatedFlag;
    return *this;
}

base::~base() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(base)

int base::Initialize()
{
    terminatedFlag = 0;
    initialisedFlag = 1;
    return 1;
}

int base::Terminate()
{
    // initialisedFlag stays set, so Validate still returns 1 after termination, while
    // IsInitialized returns 0 until Initialize runs again.
    terminatedFlag = 1;
    return 1;
}

int base::Validate() const
{
    if (initialisedFlag)
        return 1;
    Message(const_cast<char*>("base Validation failure"));
    return 0;
}

int base::IsInitialized()
{
    return initialisedFlag && !terminatedFlag;
}

void* base::operator new(unsigned int size) noexcept
{
    void* block = GlobalAlloc(GMEM_FIXED, size ? size : 1);
    if (!block) {
        Message(const_cast<char*>("base::new failed\n"));
        // As this operator is noexcept, null makes the new expression skip the constructor and
        // yield null, which callers must test.
        return nullptr;
    }
    ZeroMemory(block, size);
    return block;
}

void base::operator delete(void* block)
{
    if (block)
        GlobalFree(block);
}

CORVANE_MSVC_VTABLE("??_7base@@6B@", "_ZTV4base");
