// Limits of the library's own that several of its files share.
#ifndef TAMBYLIB_LIB_CONSTANTS_H
#define TAMBYLIB_LIB_CONSTANTS_H

#include <cstddef>

namespace tamby {

constexpr size_t kMaxOpenPath = 1024;   // bytes of a TBXDbOpen path
constexpr size_t kMaxTextScan = 65535;  // bytes scanned in a caller's NUL-terminated text

}  // namespace tamby

#endif
