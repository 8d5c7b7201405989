// One row's texts converted one after another into one buffer kept from row to row,
// from the code page's tables while they hold the texts, through the system after.
#include "host/utf8fromansi.h"
#include "utf8row.h"

namespace host {

bool Utf8Row::Convert(const Sheet& sheet, unsigned row)
{
    const Utf8FromAnsi& converter = Utf8FromAnsi::Ansi();
    const unsigned columns = sheet.Columns();
    size_t bytes = 0;
    for (unsigned column = 0; column < columns; ++column)
        bytes += sheet.View(row, column).size();
    // Room for the most the tables give; the buffer only grows.
    if (utf8_.size() < bytes * Utf8FromAnsi::kMostBytesPerByte)
        utf8_.resize(bytes * Utf8FromAnsi::kMostBytesPerByte);
    starts_.assign(1, 0);
    unsigned column = 0;
    for (; column < columns; ++column) {
        std::string_view text = sheet.View(row, column);
        char* end = converter.ConvertFromTables(text.data(), text.size(), &utf8_[starts_.back()]);
        if (!end)
            break;
        starts_.push_back(static_cast<size_t>(end - utf8_.data()));
    }
    if (column == columns)
        return true;
    utf8_.resize(starts_.back());
    for (; column < columns; ++column) {
        std::string_view text = sheet.View(row, column);
        if (!converter.Append(text.data(), text.size(), &utf8_))
            return false;
        starts_.push_back(utf8_.size());
    }
    return true;
}

}  // namespace host
