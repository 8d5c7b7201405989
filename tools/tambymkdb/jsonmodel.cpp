// JSON documents to writer models (see jsonmodel.h).
#include "jsonmodel.h"

#include <initializer_list>

#include "common/columnclass.h"

namespace tambymkdb {

namespace {

using nlohmann::json;
using tambywriter::Value;

// Readers build the path as they go down from "$": At("$.views", 0) gives "$.views[0]", and At of
// that with "name" gives "$.views[0].name".
std::string At(const std::string& path, const std::string& key) { return path + "." + key; }
std::string At(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

void RequireObject(const json& node, const std::string& path)
{
    if (!node.is_object())
        throw InputError(path, "expected an object");
}

// Hands back the node itself, not a copy, so the result is valid only as long as the document it
// came from.
const json& RequireArray(const json& node, const std::string& path)
{
    if (!node.is_array())
        throw InputError(path, "expected an array");
    return node;
}

// Stops at the first key outside the allowed list and names that key in the path, so a misspelt
// optional key is reported instead of quietly taking its default. It also proves that the node is
// an object, which the lookups by key after each call rely on.
void CheckKeys(const json& node, const std::string& path, std::initializer_list<const char*> allowed)
{
    RequireObject(node, path);
    for (auto item = node.begin(); item != node.end(); ++item) {
        bool known = false;
        for (const char* key : allowed)
            known = known || item.key() == key;
        if (!known)
            throw InputError(At(path, item.key()), "unknown key");
    }
}

std::string Text(const json& node, const std::string& path)
{
    if (!node.is_string())
        throw InputError(path, "expected a text");
    return node.get<std::string>();
}

// Only an absent key gives the fallback. A key that is present with null goes to Text and is
// refused like any other wrong type.
std::string TextOr(const json& parent, const char* key, const std::string& path, const std::string& fallback)
{
    auto found = parent.find(key);
    return found == parent.end() ? fallback : Text(*found, At(path, key));
}

// Both limits are inclusive. A number written with a fraction or an exponent, such as 1.0, is
// refused even when its value is whole, because the parser stores it as floating point.
long long Integer(const json& node, const std::string& path, long long low, long long high)
{
    bool fits = node.is_number_integer();
    long long value = 0;
    // An unsigned value above the signed range would turn negative in the conversion below:
    // 18446744073709551615 would read as -1 and could pass a range that allows -1. So it is
    // compared as unsigned first. The cast needs high to be zero or more, which holds for every
    // call in this file.
    if (fits && node.is_number_unsigned())
        fits = node.get<unsigned long long>() <= static_cast<unsigned long long>(high);
    if (fits) {
        value = node.get<long long>();
        fits = value >= low && value <= high;
    }
    if (!fits)
        throw InputError(path, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// The fallback is returned as it stands, without a range check, so callers must pass one that fits
// the type they cast to.
long long IntegerOr(const json& parent, const char* key, const std::string& path, long long low, long long high,
                    long long fallback)
{
    auto found = parent.find(key);
    return found == parent.end() ? fallback : Integer(*found, At(path, key), low, high);
}

bool Boolean(const json& node, const std::string& path)
{
    if (!node.is_boolean())
        throw InputError(path, "expected true or false");
    return node.get<bool>();
}

// Gives the digit's value from 0 to 15, or -1 for any other character, so that the caller can test
// both digits of a pair at once.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns pairs of digits in either case into bytes: "0aFF" gives 0x0A and 0xFF, and an empty text
// gives no bytes. The result may hold zero bytes, so its length counts, not a terminator.
std::string HexBytes(const json& node, const std::string& path)
{
    std::string hex = Text(node, path);
    // The loop takes two digits per step, so an odd count is refused first, with its own message:
    // "abc" fails here before a digit is looked at.
    if (hex.size() % 2 != 0)
        throw InputError(path, "expected an even number of hexadecimal digits");
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            throw InputError(path, "expected hexadecimal digits");
        // For "f3" this is 15 * 16 + 3 = 243, the byte 0xF3.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A value is null, an object with "type" and perhaps "hex" for raw bytes, or an object whose
// single key names its form. The raw form is tested first because it is the only one that may have
// two keys.
Value ReadValue(const json& node, const std::string& path)
{
    if (node.is_null())
        return Value::Null();
    RequireObject(node, path);
    // Either key selects the raw form, so "hex" alone is reported as a missing "type", and "type"
    // beside "text" as an unknown key "text".
    if (node.contains("type") || node.contains("hex")) {
        CheckKeys(node, path, {"type", "hex"});
        if (!node.contains("type"))
            throw InputError(At(path, "type"), "missing");
        WORD type = static_cast<WORD>(Integer(node["type"], At(path, "type"), 0, 0xFFFF));
        // A type without "hex" is allowed and gives a raw value with no bytes.
        std::string bytes = node.contains("hex") ? HexBytes(node["hex"], At(path, "hex")) : std::string();
        return Value::Raw(type, bytes);
    }
    // Refuses both an empty object and one with several keys. After this, begin() is sure to point
    // at the only member.
    if (node.size() != 1)
        throw InputError(path, "expected one of null, empty, number, text, time, textlist, or type with hex");
    const std::string key = node.begin().key();
    const json& inner = node.begin().value();
    const std::string innerPath = At(path, key);
    if (key == "empty") {
        // "empty" is a marker whose value carries nothing, so false is refused rather than read as
        // some other value.
        if (!Boolean(inner, innerPath))
            throw InputError(innerPath, "expected true");
        return Value::Empty();
    }
    if (key == "number") {
        if (!inner.is_number())
            throw InputError(innerPath, "expected a number");
        // Integers are accepted too and become doubles; beyond 2^53 not every integer keeps its
        // exact value.
        return Value::Number(inner.get<double>());
    }
    if (key == "text")
        return Value::Text(Text(inner, innerPath));
    if (key == "time") {
        // Not initialized here: it is used only after ParseTime has returned true.
        TAMBY_TIME time;
        if (!tambywriter::ParseTime(Text(inner, innerPath), &time))
            throw InputError(innerPath, "expected a time YYYY-MM-DDTHH:MM:SS or a date YYYY-MM-DD");
        return Value::Time(time);
    }
    if (key == "textlist") {
        std::vector<std::string> texts;
        const json& list = RequireArray(inner, innerPath);
        for (size_t i = 0; i < list.size(); ++i)
            texts.push_back(Text(list[i], At(innerPath, i)));
        return Value::TextList(texts);
    }
    throw InputError(innerPath, "unknown key");
}

// Each key is optional. hasFormula follows the presence of "formula", not its content, so an empty
// formula still counts as one, and ColumnsWithValues passes it on as "" instead of a null pointer.
tambywriter::Column ReadColumn(const json& node, const std::string& path)
{
    CheckKeys(node, path, {"item", "title", "formula", "constant", "flags"});
    tambywriter::Column column;
    column.item = TextOr(node, "item", path, "");
    column.title = TextOr(node, "title", path, "");
    column.constant = TextOr(node, "constant", path, "");
    column.flags = static_cast<WORD>(IntegerOr(node, "flags", path, 0, 0xFFFF, 0));
    if (node.contains("formula")) {
        column.hasFormula = true;
        column.formula = Text(node["formula"], At(path, "formula"));
    }
    return column;
}

// Leaves the number of values unchecked, since only ReadView knows the columns that it must match.
tambywriter::Entry ReadEntry(const json& node, const std::string& path)
{
    CheckKeys(node, path, {"level", "values"});
    tambywriter::Entry entry;
    entry.level = static_cast<WORD>(IntegerOr(node, "level", path, 0, 0xFFFF, 0));
    if (node.contains("values")) {
        const json& values = RequireArray(node["values"], At(path, "values"));
        for (size_t i = 0; i < values.size(); ++i)
            entry.values.push_back(ReadValue(values[i], At(At(path, "values"), i)));
    }
    return entry;
}

std::string Count(size_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// An entry holds one value per column that has values, as the importer classifies them.
size_t ColumnsWithValues(const tambywriter::View& view)
{
    size_t count = 0;
    for (const tambywriter::Column& column : view.columns) {
        const char* formula = column.hasFormula ? column.formula.c_str() : nullptr;
        // Only the low byte of the flags takes part: 0x0102 is classified as 0x02. A null formula
        // tells a column without one from a column whose formula is empty.
        if (ClassifyColumn(static_cast<BYTE>(column.flags & 0xFF), formula) != ColumnAbsent)
            ++count;
    }
    return count;
}

// Reads the columns before the entries whatever their order in the JSON, because the entry check
// needs the finished column list.
tambywriter::View ReadView(const json& node, const std::string& path)
{
    CheckKeys(node, path, {"name", "anyValueCount", "aliases", "format", "columns", "entries"});
    tambywriter::View view;
    if (!node.contains("name"))
        throw InputError(At(path, "name"), "missing");
    view.name = Text(node["name"], At(path, "name"));
    if (node.contains("aliases")) {
        const json& aliases = RequireArray(node["aliases"], At(path, "aliases"));
        for (size_t i = 0; i < aliases.size(); ++i)
            view.aliases.push_back(Text(aliases[i], At(At(path, "aliases"), i)));
    }
    if (node.contains("format")) {
        const std::string formatPath = At(path, "format");
        const json& format = node["format"];
        CheckKeys(format, formatPath, {"version", "flags"});
        // These defaults apply only when "format" is given. Without it the view keeps the values
        // that it was constructed with.
        view.formatVersion = static_cast<BYTE>(IntegerOr(format, "version", formatPath, 0, 0xFF, 1));
        view.formatFlags = static_cast<BYTE>(IntegerOr(format, "flags", formatPath, 0, 0xFF, 0));
    }
    if (node.contains("columns")) {
        const json& columns = RequireArray(node["columns"], At(path, "columns"));
        for (size_t i = 0; i < columns.size(); ++i)
            view.columns.push_back(ReadColumn(columns[i], At(At(path, "columns"), i)));
    }
    // A view may ask for its entries as they stand, for values beyond or short of its design.
    bool anyCount = node.contains("anyValueCount") && Boolean(node["anyValueCount"], At(path, "anyValueCount"));
    if (node.contains("entries")) {
        const json& entries = RequireArray(node["entries"], At(path, "entries"));
        // Counted once, as the columns no longer change and the same number holds for each entry.
        size_t expected = ColumnsWithValues(view);
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string entryPath = At(At(path, "entries"), i);
            view.entries.push_back(ReadEntry(entries[i], entryPath));
            // The entry has been read in full by now, so a wrong value inside it is reported
            // before a wrong count. An entry without "values" counts as 0 and passes only if the
            // design expects 0 or anyValueCount is true.
            size_t found = view.entries.back().values.size();
            if (!anyCount && found != expected)
                throw InputError(At(entryPath, "values"), Count(found, "value") + " found, but the view's design has " +
                                                              Count(expected, "column") + " with values");
        }
    }
    return view;
}

}  // namespace

// Looks at "kind" alone. ReadDatabase and ReadWorkspace accept that key without checking its text,
// so the caller must choose between them by this result.
FileKind KindOf(const json& document)
{
    RequireObject(document, "$");
    if (!document.contains("kind"))
        throw InputError("$.kind", "missing: \"database\" or \"workspace\"");
    std::string kind = Text(document["kind"], "$.kind");
    if (kind == "database")
        return FileKind::kDatabase;
    if (kind == "workspace")
        return FileKind::kWorkspace;
    throw InputError("$.kind", "expected \"database\" or \"workspace\"");
}

// All keys are optional here: a document with nothing but its kind gives a database with an empty
// title and no views.
tambywriter::Database ReadDatabase(const json& document)
{
    CheckKeys(document, "$", {"kind", "title", "views"});
    tambywriter::Database database;
    database.title = TextOr(document, "title", "$", "");
    if (document.contains("views")) {
        const json& views = RequireArray(document["views"], "$.views");
        for (size_t i = 0; i < views.size(); ++i)
            database.views.push_back(ReadView(views[i], At("$.views", i)));
    }
    return database;
}

tambywriter::Workspace ReadWorkspace(const json& document)
{
    CheckKeys(document, "$", {"kind", "version", "signature", "pages", "databases"});
    tambywriter::Workspace workspace;
    workspace.version = static_cast<WORD>(IntegerOr(document, "version", "$", 0, 0xFFFF, 8));
    workspace.signature = static_cast<WORD>(IntegerOr(document, "signature", "$", 0, 0xFFFF, 0x5444));
    if (document.contains("pages")) {
        const json& pages = RequireArray(document["pages"], "$.pages");
        // 65535 is the largest count that 16 bits hold. The check comes before the loop, so a
        // longer list is refused before any page is read.
        if (pages.size() > 0xFFFF)
            throw InputError("$.pages", "at most 65535 pages");
        for (size_t i = 0; i < pages.size(); ++i) {
            std::string path = At("$.pages", i);
            CheckKeys(pages[i], path, {"name", "named"});
            tambywriter::WorkspacePage page;
            page.name = TextOr(pages[i], "name", path, "");
            // "named" defaults to true and is checked for its type even when the page has no name.
            bool named = !pages[i].contains("named") || Boolean(pages[i]["named"], At(path, "named"));
            // A page counts as named only if it has a "name" key and "named" is not false. A name
            // with "named" false keeps its text but is unnamed, "named" true without a name is
            // unnamed, and an empty name still counts as named.
            page.named = named && pages[i].contains("name");
            workspace.pages.push_back(page);
        }
    }
    if (document.contains("databases")) {
        const json& databases = RequireArray(document["databases"], "$.databases");
        // The same limit as for pages, again checked before the first element is read.
        if (databases.size() > 0xFFFF)
            throw InputError("$.databases", "at most 65535 databases");
        for (size_t i = 0; i < databases.size(); ++i) {
            std::string path = At("$.databases", i);
            CheckKeys(databases[i], path, {"page", "title", "server", "file"});
            tambywriter::WorkspaceDatabase database;
            database.page = static_cast<BYTE>(IntegerOr(databases[i], "page", path, 0, 0xFF, 0));
            database.title = TextOr(databases[i], "title", path, "");
            database.server = TextOr(databases[i], "server", path, "");
            database.file = TextOr(databases[i], "file", path, "");
            workspace.databases.push_back(database);
        }
    }
    return workspace;
}

}  // namespace tambymkdb
