// A window of one region of an object's bytes, kept between reads, for readers that
// walk the region in small steps (the entries and offsets of a view index): a walk
// reads each byte of the file once, however small its steps, and a single small read
// stays small.
#ifndef TAMBYLIB_LIB_OBJECTWINDOW_H
#define TAMBYLIB_LIB_OBJECTWINDOW_H

#include <vector>

#include "dbfile.h"

namespace tamby {

class ObjectWindow {
public:
    ObjectWindow() = default;
    // The bytes [begin, end) of the object are the region; nothing outside is read.
    ObjectWindow(DWORD begin, DWORD end) : begin_(begin), end_(end) {}

    // Bytes [at, at + count) of the object at *data, valid until the next Get.
    // TAMBY_ERR_CORRUPT when they leave the region or the file does not hold them,
    // else the status of the file read.
    STATUS Get(const DbFile& file, const ObjectInfo& object, DWORD at, DWORD count, const BYTE** data);

private:
    DWORD begin_ = 0;
    DWORD end_ = 0;
    DWORD start_ = 0;  // object offset of bytes_[0]
    std::vector<BYTE> bytes_;
    DWORD ahead_ = 0;  // read-ahead of the latest miss
};

}  // namespace tamby

#endif
