// The mixed view and its writer.
#include "mixedview.h"

#include <cstdio>

namespace bench {

namespace {

// Numbers, texts (ASCII and Japanese), times and text lists in turn across the columns,
// a fifth of them indented entries with empty values that inherit.
void MixedEntry(DWORD index, int columns, tambywriter::Entry* entry)
{
    using tambywriter::Value;
    // Entries 4, 9, 14 and so on are indented, each following four at level 0.
    entry->level = index % 5 == 4 ? 1 : 0;
    // The entry may still hold an earlier row's values, and the pushes below would add to them.
    entry->values.clear();
    for (int c = 0; c < columns; ++c) {
        // In an indented entry the odd columns are empty, so columns 0, 2, 4 still carry numbers
        // and times.
        if (entry->level && c % 2) {
            entry->values.push_back(Value::Null());
            continue;
        }
        switch (c % 4) {
        case 0:
            entry->values.push_back(Value::Number(index * 1.25 + c));
            break;
        case 1:
            // Text columns are 1, 5, 9, 13: 1 and 9 are Japanese, 5 and 13 ASCII.
            entry->values.push_back(Value::Text(c % 8 == 1 ? "売上明細 " + std::to_string(index) : "item " + std::to_string(index)));
            break;
        case 2:
            // The remainder of 28 keeps the last two digits between 01 and 28, so index 27 gives
            // 20260128 and index 28 starts over.
            entry->values.push_back(Value::Time(TAMBY_TIME{20260101 + index % 28, (index % 8640000)}));
            break;
        default:
            entry->values.push_back(Value::TextList({"東京", "大阪", std::to_string(index)}));
            break;
        }
    }
}

}  // namespace

bool WriteView(const std::string& path, int columns, DWORD entries,
               std::function<void(DWORD, tambywriter::Entry*)> generate)
{
    tambywriter::View view;
    view.name = kViewName;
    for (int c = 0; c < columns; ++c) {
        tambywriter::Column column;
        column.title = "column " + std::to_string(c + 1);
        view.columns.push_back(column);
    }
    // The writer gets a count and a function instead of a finished list, so no entries are stored
    // here.
    view.generatedCount = entries;
    view.generate = generate;
    tambywriter::Database database;
    database.title = kViewName;
    database.views.push_back(view);
    tambywriter::Error error;
    if (!tambywriter::WriteDatabase(path, database, &error)) {
        printf("cannot write %s: %s %s\n", path.c_str(), error.path.c_str(), error.message.c_str());
        return false;
    }
    return true;
}

bool WriteMixedView(const std::string& path, int columns)
{
    return WriteView(path, columns, kMixedEntries,
                     [columns](DWORD index, tambywriter::Entry* entry) { MixedEntry(index, columns, entry); });
}

}  // namespace bench
