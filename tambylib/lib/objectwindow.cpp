// The read-ahead of ObjectWindow: a miss where the window ends continues a walk and
// reads twice as far as the one before, up to kMaxReadAhead; a miss elsewhere starts
// again from kFirstReadAhead.
#include "objectwindow.h"

#include <algorithm>
#include <cstring>

namespace tamby {

namespace {

constexpr DWORD kFirstReadAhead = 4 * 1024;
constexpr DWORD kMaxReadAhead = 256 * 1024;

}  // namespace

STATUS ObjectWindow::Get(const DbFile& file, const ObjectInfo& object, DWORD at, DWORD count, const BYTE** data)
{
    if (at < begin_ || static_cast<ULONGLONG>(at) + count > end_)
        return TAMBY_ERR_CORRUPT;
    const DWORD held = static_cast<DWORD>(bytes_.size());
    if (at >= start_ && at - start_ <= held && count <= held - (at - start_)) {
        *data = bytes_.data() + (at - start_);
        return TAMBY_OK;
    }
    const bool continues = held > 0 && at >= start_ && at - start_ <= held;
    ahead_ = continues ? std::min(2 * ahead_, kMaxReadAhead) : kFirstReadAhead;
    // The bytes from at that the window holds already move to its front.
    const DWORD kept = continues ? held - (at - start_) : 0;
    if (kept > 0)
        memmove(bytes_.data(), bytes_.data() + (at - start_), kept);
    const DWORD size = std::min(std::max(count, ahead_), end_ - at);
    bytes_.resize(size);
    start_ = at;
    STATUS status = file.ReadObject(object, at + kept, size - kept, bytes_.data() + kept);
    if (status != TAMBY_OK) {
        bytes_.clear();
        return status == TAMBY_ERR_RANGE ? static_cast<STATUS>(TAMBY_ERR_CORRUPT) : status;
    }
    *data = bytes_.data();
    return TAMBY_OK;
}

}  // namespace tamby
