// Access violations raised in this process while an object lives, counted by a
// vectored handler before any handler of the code that raised them could swallow them.
#ifndef TESTS_SUPPORT_ACCESSVIOLATIONS_H
#define TESTS_SUPPORT_ACCESSVIOLATIONS_H

#include <windows.h>

namespace support {

class AccessViolations {
public:
    AccessViolations();
    ~AccessViolations();
    AccessViolations(const AccessViolations&) = delete;
    AccessViolations& operator=(const AccessViolations&) = delete;

    // Raised since the object was made, on any thread.
    LONG Count() const;

private:
    PVOID handler_;
};

}  // namespace support

#endif
