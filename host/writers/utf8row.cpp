// One row's texts: ANSI joined with NULs, to UTF-16, to UTF-8, then parted at the NULs.
#include <windows.h>

#include <cstring>

#include "host/text.h"
#include "utf8row.h"

namespace host {

bool Utf8Row::Convert(const Sheet& sheet, unsigned row)
{
    const unsigned columns = sheet.Columns();
    joined_.clear();
    for (unsigned column = 0; column < columns; ++column) {
        joined_.append(sheet.View(row, column));
        joined_.push_back('\0');
    }
    starts_.assign(1, 0);
    if (columns == 0)
        return true;
    if (!ToWide(joined_.data(), joined_.size(), CP_ACP, &wide_) || !WideToUtf8(wide_.data(), wide_.size(), &utf8_))
        return false;
    const char* at = utf8_.data();
    const char* end = at + utf8_.size();
    for (unsigned column = 0; column < columns; ++column) {
        const void* nul = memchr(at, 0, static_cast<size_t>(end - at));
        if (!nul)
            return false;
        at = static_cast<const char*>(nul) + 1;
        starts_.push_back(static_cast<size_t>(at - utf8_.data()));
    }
    return true;
}

}  // namespace host
