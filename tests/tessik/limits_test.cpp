// The range limits: 256 columns, and 8192 or 65536 rows (title row included) by
// whether the host's HKLM key opens. Large views are written in code.
#include <string>

#include "tambylib/writer/tambywriter.h"
#include "tests/support/importfixture.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

using namespace tessiktest;

namespace {

// Checks the largest range that is accepted and the first one that is refused, for rows and for
// columns. The fixture keeps the registry key absent around each test, and the row test creates or
// deletes it before each import, because its mere presence selects the lower row limit. Files come
// from a generator whose cell values follow from the entry number, so one look at the last cell
// shows that the whole range was filled.
const char* const kRowLimitKey = "SOFTWARE\\Pivra\\Ploxa\\97.0";

class TessikLimits : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        // A key left by an interrupted run would lower the row limit. A fatal failure here keeps
        // the test body from running. The key is often already gone, so deleting an absent key has
        // to count as success.
        ASSERT_TRUE(support::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRowLimitKey));
    }
    void TearDown() override
    {
        // Removed before the base fixture is torn down, so the key does not outlive the test.
        support::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRowLimitKey);
        ImportFixture::TearDown();
    }

    // dataDir\name with one view "v" of the given columns and entries; entry i has a
    // number value i + 1 in every column.
    void Write(const std::string& name, int columns, DWORD entries)
    {
        tambywriter::View view;
        view.name = "v";
        for (int c = 0; c < columns; ++c) {
            tambywriter::Column column;
            column.title = "c" + std::to_string(c + 1);
            view.columns.push_back(column);
        }
        // Entries are produced on demand by index instead of being stored in the view, which
        // matters at 70000 entries.
        view.generatedCount = entries;
        view.generate = [columns](DWORD index, tambywriter::Entry* entry) {
            entry->values.assign(columns, tambywriter::Value::Number(index + 1));
        };
        tambywriter::Database database;
        database.title = "limits";
        database.views.push_back(view);
        tambywriter::Error error;
        ASSERT_TRUE(tambywriter::WriteDatabase(client.dataDir + "\\" + name, database, &error))
            << error.path << ": " << error.message;
    }
};

}  // namespace

TEST_F(TessikLimits, Rows)
{
    // The title row counts: 8191 entries make 8192 rows and fit with the key, while 8192 make 8193
    // and do not. Without the key, 65535 entries make 65536 rows, the last that fit.
    struct Case {
        const char* name;
        bool key;
        DWORD entries;
        int result;
    } cases[] = {
        {"8191 entries with the key", true, 8191, TESSIK_OK},
        {"8192 entries with the key", true, 8192, TESSIK_RANGE_TOO_LARGE},
        {"8192 entries without the key", false, 8192, TESSIK_OK},
        {"65535 entries without the key", false, 65535, TESSIK_OK},
        {"65536 entries without the key", false, 65536, TESSIK_RANGE_TOO_LARGE},
        {"70000 entries with the key", true, 70000, TESSIK_RANGE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::to_string(c.entries) + ".tdb";
        // The file name holds only the entry count, so the two cases with 8192 entries share one
        // file and differ only in the key.
        if (!support::FileExists(client.dataDir + "\\" + name))
            Write(name, 1, c.entries);
        if (c.key) {
            ASSERT_TRUE(support::CreateRegistryKey(HKEY_LOCAL_MACHINE, kRowLimitKey));
        } else {
            ASSERT_TRUE(support::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRowLimitKey));
        }
        DWORD columns = 0, rows = 0;
        EXPECT_EQ(c.result, Make(name, "v", &columns, &rows));
        if (c.result == TESSIK_OK) {
            EXPECT_EQ(1u, columns);
            EXPECT_EQ(c.entries + 1, rows);
        }
        ViewCellTable* table = nullptr;
        // After a refused range there is nothing to fetch, so Get must fail and the table pointer
        // stays null.
        EXPECT_EQ(c.result == TESSIK_OK ? TESSIK_OK : TESSIK_FAILED, Get(&table));
        if (table) {
            EXPECT_EQ(c.entries + 1, table->slotCount);
            // With one column, slot 0 is the title and entry i sits in slot i + 1. For 8191
            // entries the last slot is 8191 and holds "=8191"; numbers carry "=" where text
            // carries an apostrophe.
            EXPECT_STREQ(("=" + std::to_string(c.entries)).c_str(), table->slots[c.entries]);
        }
        EXPECT_EQ(0, Term());
    }
}

TEST_F(TessikLimits, Columns)
{
    struct Case {
        int columns;
        DWORD entries;
        // 257 columns are refused even with one entry, a range of only 514 cells, so the column
        // limit holds whatever the row count.
        int result;
    } cases[] = {{256, 2, TESSIK_OK}, {257, 2, TESSIK_RANGE_TOO_LARGE}, {257, 1, TESSIK_RANGE_TOO_LARGE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.entries) + " entries");
        std::string name = std::to_string(c.columns) + "x" + std::to_string(c.entries) + ".tdb";
        Write(name, c.columns, c.entries);
        ImportResult r = Import(name, "v");
        EXPECT_EQ(c.result, r.make);
        if (r.make != TESSIK_OK)
            continue;
        EXPECT_EQ(static_cast<DWORD>(c.columns), r.columns);
        ASSERT_EQ(TESSIK_OK, r.get);
        // Both checks read the last allowed column: its title, and in row 3 the second entry,
        // whose value is 2.
        EXPECT_EQ("'c256", r.table.At(1, 256).value_or("<null>"));
        EXPECT_EQ("=2", r.table.At(3, 256).value_or("<null>"));
    }
}
