// Corvane linked into the test program itself (target corvane_internals), for tests
// of the classes that Corvane.dll does not export. Such a program holds the one
// Corvane of its process: what the loader does for the DLL, the entry point's
// process attach and detach, is done here on the program's own module (which carries
// Corvane's resources), and Corvane.dll must never be loaded beside it, or the process
// would hold two entry point tables, service resource registries, error states and
// bitmap caches. A GoogleTest program gets the attach before its first test and the
// detach after its last; any other program calls the two functions itself.
#ifndef TESTS_SUPPORT_INPROCESS_H
#define TESTS_SUPPORT_INPROCESS_H

namespace support {

// False, and nothing attached, when Corvane.dll is already loaded in the process.
bool AttachCorvaneInProcess();
// False when Corvane.dll was loaded in the meantime.
bool DetachCorvaneInProcess();

}  // namespace support

#endif
