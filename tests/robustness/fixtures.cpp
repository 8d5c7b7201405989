// Fixture models. The view's columns: output, passed over and absent ones by each rule;
// its entries: top-level and indented, with numbers, times, texts, text lists, empty
// values and a value of an unknown type.
#include "fixtures.h"

#include "tests/support/scratch.h"

namespace robust {

using tambywriter::Column;
using tambywriter::Entry;
using tambywriter::Value;

// Builds models in memory for the database writer, and turns a model into file bytes by writing a
// scratch file and reading it back. The import model pairs a list of columns with entries whose
// values must follow the same order, while the workspace models come in a small and a large shape.
// Raw workspace bytes can also be wrapped in a database unchanged, which lets damaged objects be
// stored.
const char kFixtureView[] = "Sales";
const char kFixtureViewAlias[] = "BySales";

namespace {

Column MakeColumn(const std::string& title, const char* formula, WORD flags = 0)
{
    Column column;
    column.item = "Item";
    column.title = title;
    // A null formula means the column has none; hasFormula keeps that apart from a formula whose
    // text is empty.
    column.hasFormula = formula != nullptr;
    column.formula = formula ? formula : "";
    column.flags = flags;
    return column;
}

Entry MakeEntry(WORD level, std::vector<Value> values)
{
    Entry entry;
    entry.level = level;
    entry.values = std::move(values);
    return entry;
}

}  // namespace

tambywriter::Database ImportFixture()
{
    tambywriter::View view;
    view.name = kFixtureView;
    view.aliases = {kFixtureViewAlias};
    // The three absent columns get no value in the entries. Nine columns therefore need six values
    // each, in the order of the first, Date, Key, Level, the amount and Tags; adding or moving a
    // column means changing every entry below.
    view.columns = {
        MakeColumn(u8"担当", nullptr),                // output
        MakeColumn("Date", "Date"),                   // output
        MakeColumn("No", "@DocNumber"),               // absent: begins with a position name
        MakeColumn("Key", "SortKey", 0x08),           // passed over: flag
        MakeColumn("Blank", "\" \""),                 // absent: blank text
        MakeColumn("Count", "12", 0x40),              // absent: digits of a numeric column
        MakeColumn("Level", "x + @DocLevel"),         // passed over: mentions a position name
        MakeColumn(u8"金額", "Amount"),               // output
        MakeColumn("Tags", "Tags"),                   // output
    };
    const TAMBY_TIME day = {20261222, TAMBY_TIME_NONE};
    // Times count hundredths of a second: 9 * 360000 + 30 * 6000 = 3420000, which is 09:30. The
    // value above has a date only.
    const TAMBY_TIME moment = {20261201, 9 * 360000 + 30 * 6000};
    view.entries = {
        MakeEntry(0, {Value::Text(u8"佐藤"), Value::Null(), Value::Number(3), Value::Number(0), Value::Number(357400),
                      Value::TextList({u8"法人", "A"})}),
        MakeEntry(1, {Value::Null(), Value::Time(moment), Value::Empty(), Value::Number(1), Value::Number(0.5),
                      Value::Null()}),
        MakeEntry(1, {Value::Empty(), Value::Time(day), Value::Null(), Value::Number(2), Value::Number(1e7),
                      Value::TextList({})}),
        MakeEntry(0, {Value::Text("Suzuki"), Value::Raw(0x1234, "ab"), Value::Text("k"), Value::Number(1),
                      Value::Number(-2.25), Value::TextList({"x", "y", "z"})}),
        MakeEntry(2, {Value::Null(), Value::Null(), Value::Null(), Value::Null(), Value::Null(), Value::Null()}),
    };
    tambywriter::Database database;
    database.title = "robust";
    database.views = {view};
    return database;
}

tambywriter::Workspace WorkspaceFixture(int version, bool large)
{
    tambywriter::Workspace workspace;
    workspace.version = static_cast<WORD>(version);
    if (!large) {
        workspace.pages = {{true, u8"営業"}, {false, "ignored"}, {true, "Ops"}};
        // The first number is the index of a page above, so one database lies on the page whose
        // flag is false. Empty servers and an empty file path are covered too.
        workspace.databases = {{0, u8"日報", "", "sales\\daily.tdb"},
                               {0, "Customers", "srv01", "sales\\customers.tdb"},
                               {2, u8"メモ", "", "memo.tdb"},
                               {1, "Unnamed", "srv02", "x.tdb"},
                               {0, "NoFile", "srv01", ""}};
        return workspace;
    }
    // The flag is false for pages 1, 5, 9, 13, 17 and 21.
    for (int i = 0; i < 23; ++i)
        workspace.pages.push_back({i % 4 != 1, "Page " + std::to_string(i)});
    // The page index wraps at 23, so databases 23 and 24 share pages 0 and 1 with the first two.
    // Every third one, from 0, names a server.
    for (int i = 0; i < 25; ++i) {
        workspace.databases.push_back({static_cast<BYTE>(i % 23), "Database " + std::to_string(i),
                                       i % 3 ? "" : "srv01", "db\\file" + std::to_string(i) + ".tdb"});
    }
    return workspace;
}

std::string DatabaseBytes(const tambywriter::Database& database, const std::string& scratchPath)
{
    tambywriter::Error error;
    if (!tambywriter::WriteDatabase(scratchPath, database, &error))
        return std::string();
    std::string bytes = support::ReadBytes(scratchPath);
    // The scratch file is removed once read, so scratchPath must not name a file worth keeping.
    DeleteFileA(scratchPath.c_str());
    return bytes;
}

tambywriter::Database WorkspaceFile(const std::string& object)
{
    tambywriter::Database database;
    database.specials.push_back({TAMBY_SPECIAL_WORKSPACE, object});
    return database;
}

}  // namespace robust
