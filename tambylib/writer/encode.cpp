// Stored bytes of summary values, entries and the "$ViewFormat" design value.
#include <cstdio>
#include <cstring>

#include "failure.h"
#include "tambylib/format/bytereader.h"
#include "tambylib/format/stored.h"
#include "tambylib/format/timevalue.h"
#include "tambywriter.h"

namespace tambywriter {

namespace {

// Turns values, entries and view designs into their stored bytes, and parses date texts into
// TAMBY_TIME. EncodeEntry runs EncodeValue over its values and puts a table of their lengths in
// front of the joined bytes; EncodeViewFormat likewise puts fixed column records in front of the
// joined texts. Sizes are stored as 16-bit words, so they are checked against this limit before
// they are narrowed. A refusal goes through Fail with a path to the offending part.
constexpr size_t kMaxWord = 0xFFFF;

void AppendWord(std::string* out, WORD value)
{
    BYTE bytes[2];
    tambyfmt::PutWord(bytes, value);
    out->append(reinterpret_cast<const char*>(bytes), 2);
}

void AppendDword(std::string* out, DWORD value)
{
    BYTE bytes[4];
    tambyfmt::PutDword(bytes, value);
    out->append(reinterpret_cast<const char*>(bytes), 4);
}

std::string TooLong(const char* what, size_t size)
{
    char text[96];
    snprintf(text, sizeof text, "%s of %u bytes; at most %u", what, static_cast<unsigned>(size),
             static_cast<unsigned>(kMaxWord));
    return text;
}

// Replaces out with a type word followed by the data. The fixed-size kinds return at once; the
// others leave the switch for the size check at the end.
bool EncodeValue(const Value& value, std::string* out, Error* error, const std::string& path)
{
    out->clear();
    switch (value.kind) {
    // A null has no type word at all, so its length 0 sets it apart from an empty value, which
    // takes 2 bytes.
    case Value::Kind::kNull:
        return true;
    case Value::Kind::kEmpty:
        AppendWord(out, TAMBY_TYPE_TEXT);
        return true;
    case Value::Kind::kNumber: {
        AppendWord(out, TAMBY_TYPE_NUMBER);
        BYTE bytes[8];
        memcpy(bytes, &value.number, 8);  // i686 is little-endian, as the format
        out->append(reinterpret_cast<const char*>(bytes), 8);
        return true;
    }
    case Value::Kind::kTime:
        AppendWord(out, TAMBY_TYPE_TIME);
        AppendDword(out, value.time.date);
        AppendDword(out, value.time.time);
        return true;
    case Value::Kind::kText:
        AppendWord(out, TAMBY_TYPE_TEXT);
        *out += value.text;
        break;
    case Value::Kind::kTextList:
        // The item count and each item's length are checked before EncodeTextList is called, so a
        // refusal can name the item.
        if (value.list.size() > kMaxWord)
            return Fail(error, path, TooLong("a text list", value.list.size()));
        for (size_t i = 0; i < value.list.size(); ++i) {
            if (value.list[i].size() > kMaxWord)
                return Fail(error, path + "[" + std::to_string(i) + "]", TooLong("a text", value.list[i].size()));
        }
        AppendWord(out, TAMBY_TYPE_TEXT_LIST);
        *out += tambyfmt::EncodeTextList(value.list);
        break;
    case Value::Kind::kRaw:
        AppendWord(out, value.type);
        *out += value.text;
        break;
    }
    // The type word counts too, so a plain text can have at most 65533 bytes.
    if (out->size() > kMaxWord)
        return Fail(error, path, TooLong("a value", out->size()));
    return true;
}

// Reads exactly count decimal digits. A text that ends early or holds a sign or space fails,
// leaving a partial number in value.
bool Digits(const std::string& text, size_t at, size_t count, int* value)
{
    *value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

Value Value::Empty()
{
    Value value;
    value.kind = Kind::kEmpty;
    return value;
}

Value Value::Number(double number)
{
    Value value;
    value.kind = Kind::kNumber;
    value.number = number;
    return value;
}

Value Value::Time(const TAMBY_TIME& time)
{
    Value value;
    value.kind = Kind::kTime;
    value.time = time;
    return value;
}

Value Value::Text(const std::string& utf8)
{
    Value value;
    value.kind = Kind::kText;
    value.text = utf8;
    return value;
}

Value Value::TextList(const std::vector<std::string>& utf8)
{
    Value value;
    value.kind = Kind::kTextList;
    value.list = utf8;
    return value;
}

// The bytes share the text field with Text; EncodeValue puts the given type in front and does not
// check that they suit it.
Value Value::Raw(WORD type, const std::string& bytes)
{
    Value value;
    value.kind = Kind::kRaw;
    value.type = type;
    value.text = bytes;
    return value;
}

bool EncodeEntry(const Entry& entry, DWORD noteId, std::string* out, Error* error)
{
    if (entry.values.size() > kMaxWord)
        return Fail(error, "values", TooLong("a value table", entry.values.size()));
    // Lengths and data grow separately because the whole length table is stored before the first
    // value.
    std::string lengths, data, value;
    for (size_t i = 0; i < entry.values.size(); ++i) {
        if (!EncodeValue(entry.values[i], &value, error, "values[" + std::to_string(i) + "]"))
            return false;
        AppendWord(&lengths, static_cast<WORD>(value.size()));
        data += value;
    }
    // The limit applies to the table as a whole, so values that fit singly can still be refused
    // together. A number and a null give lengths 10 and 0, and a total of kSummaryHead + 4 + 10.
    size_t total = tambyfmt::kSummaryHead + lengths.size() + data.size();
    if (total > kMaxWord)
        return Fail(error, "values", TooLong("an entry's value table", total));
    out->clear();
    out->reserve(tambyfmt::kEntryHead + total);
    AppendDword(out, noteId);
    AppendWord(out, entry.level);
    AppendWord(out, static_cast<WORD>(total));
    AppendWord(out, static_cast<WORD>(entry.values.size()));
    *out += lengths;
    *out += data;
    return true;
}

bool EncodeViewFormat(const View& view, std::string* out, Error* error)
{
    if (view.columns.size() > kMaxWord)
        return Fail(error, "columns", TooLong("a column list", view.columns.size()));
    tambyfmt::TableFormat table;
    table.header.version = view.formatVersion;
    table.header.flags = view.formatFlags;
    table.columns = static_cast<WORD>(view.columns.size());
    // Sized in full beforehand, because at points into this string and would dangle if it grew.
    std::string records(tambyfmt::kStoredTableFormat + tambyfmt::kStoredViewColumn * view.columns.size(), '\0');
    BYTE* at = reinterpret_cast<BYTE*>(&records[0]);
    tambyfmt::EncodeTableFormat(table, at);
    at += tambyfmt::kStoredTableFormat;
    std::string data;
    for (size_t i = 0; i < view.columns.size(); ++i) {
        const Column& source = view.columns[i];
        std::string path = "columns[" + std::to_string(i) + "]";
        // Checked before encoding and with the head counted in, since the stored formula size
        // covers both.
        if (source.hasFormula && source.formula.size() > kMaxWord - tambyfmt::kFormulaHead)
            return Fail(error, path + ".formula", TooLong("a compiled formula", source.formula.size() + tambyfmt::kFormulaHead));
        std::string formula = source.hasFormula ? tambyfmt::EncodeFormula(source.formula) : std::string();
        // Item, title, formula and constant are joined in this order. The records hold sizes and
        // no offsets, so the order is part of the format.
        const struct {
            const char* name;
            const std::string& bytes;
        } parts[] = {{"item", source.item}, {"title", source.title}, {"formula", formula}, {"constant", source.constant}};
        for (const auto& part : parts) {
            if (part.bytes.size() > kMaxWord)
                return Fail(error, path + "." + part.name, TooLong("a text", part.bytes.size()));
            data += part.bytes;
        }
        tambyfmt::ViewColumn column;
        column.flags = source.flags;
        column.itemSize = static_cast<WORD>(source.item.size());
        column.titleSize = static_cast<WORD>(source.title.size());
        column.formulaSize = static_cast<WORD>(formula.size());
        column.constantSize = static_cast<WORD>(source.constant.size());
        tambyfmt::EncodeViewColumn(column, at);
        at += tambyfmt::kStoredViewColumn;
    }
    out->clear();
    AppendWord(out, TAMBY_TYPE_VIEW_FORMAT);
    *out += records;
    *out += data;
    return true;
}

// Accepts "YYYY-MM-DD", alone or followed by "Thh:mm:ss". The date may already be stored when the
// time part is refused, so the output counts only if the result is true.
bool ParseTime(const std::string& text, TAMBY_TIME* time)
{
    int year = 0, month = 0, day = 0;
    if (text.size() < 10 || !Digits(text, 0, 4, &year) || text[4] != '-' || !Digits(text, 5, 2, &month) ||
        text[7] != '-' || !Digits(text, 8, 2, &day) || !tambyfmt::IsValidDate(year, month, day))
        return false;
    // The date is packed as decimal digits: 2024-03-05 becomes 20240305.
    time->date = static_cast<DWORD>(year * 10000 + month * 100 + day);
    if (text.size() == 10) {
        time->time = TAMBY_TIME_NONE;
        return true;
    }
    int hour = 0, minute = 0, second = 0;
    if (text.size() != 19 || text[10] != 'T' || !Digits(text, 11, 2, &hour) || text[13] != ':' ||
        !Digits(text, 14, 2, &minute) || text[16] != ':' || !Digits(text, 17, 2, &second) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    // The time is in hundredths of a second since midnight: 01:02:03 is 3723 seconds and becomes
    // 372300.
    time->time = static_cast<DWORD>(((hour * 60 + minute) * 60 + second) * 100);
    return true;
}

}  // namespace tambywriter
