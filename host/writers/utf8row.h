// The cells of one row of a sheet in UTF-8, for the writers of files.
#ifndef HOST_UTF8ROW_H
#define HOST_UTF8ROW_H

#include <string>
#include <string_view>
#include <vector>

#include "host/sheet.h"

namespace host {

class Utf8Row {
public:
    // False when the system cannot convert the row's text.
    bool Convert(const Sheet& sheet, unsigned row);
    // The cell's text after Convert; valid until the next Convert.
    std::string_view Text(unsigned column) const
    {
        return std::string_view(utf8_.data() + starts_[column], starts_[column + 1] - starts_[column]);
    }

    // The bytes of all its texts.
    size_t Bytes() const { return starts_.back(); }

private:
    std::string utf8_;
    std::vector<size_t> starts_;  // where each cell's text starts; one more for the end
};

}  // namespace host

#endif
