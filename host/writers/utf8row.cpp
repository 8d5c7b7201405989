// One row's texts converted one after another into one buffer kept from row to row.
#include "host/utf8fromansi.h"
#include "utf8row.h"

namespace host {

bool Utf8Row::Convert(const Sheet& sheet, unsigned row)
{
    const Utf8FromAnsi& converter = Utf8FromAnsi::Ansi();
    utf8_.clear();
    starts_.assign(1, 0);
    for (unsigned column = 0; column < sheet.Columns(); ++column) {
        std::string_view text = sheet.View(row, column);
        if (!converter.Append(text.data(), text.size(), &utf8_))
            return false;
        starts_.push_back(utf8_.size());
    }
    return true;
}

}  // namespace host
