// Helpers of the client library's tests.
#include "libraryfixture.h"

#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "diagnostics.h"
#include "scratch.h"

namespace libtest {

ClientFolder::ClientFolder(const char* tag, const std::string& settings)
{
    dir = support::ScratchDir(tag);
    data = dir + "\\data";
    ini = dir + "\\tamby.ini";
    CreateDirectoryA(data.c_str(), nullptr);
    Settings(settings);
    DWORD length = GetEnvironmentVariableA("TAMBY_INI", nullptr, 0);
    if (length > 0) {
        std::string value(length, '\0');
        DWORD written = GetEnvironmentVariableA("TAMBY_INI", &value[0], length);
        hadIni = written < length;
        oldIni = value.substr(0, hadIni ? written : 0);
    }
    SetEnvironmentVariableA("TAMBY_INI", ini.c_str());
}

ClientFolder::~ClientFolder()
{
    SetEnvironmentVariableA("TAMBY_INI", hadIni ? oldIni.c_str() : nullptr);
}

void ClientFolder::Settings(const std::string& extra) const
{
    // extra continues the [Tamby] section until it opens a section of its own, as a caller does
    // with "[Servers]".
    support::WriteBytes(ini, "[Tamby]\r\nDirectory=" + data + "\r\n" + extra);
}

TAMBY_DIAGNOSTICS Diagnostics()
{
    TAMBY_DIAGNOSTICS diagnostics = {};
    diagnostics.size = sizeof diagnostics;
    EXPECT_EQ(TAMBY_OK, TambyDiagnostics(&diagnostics));
    return diagnostics;
}

bool NothingHeld()
{
    TAMBY_DIAGNOSTICS d = Diagnostics();
    std::string refused = support::RefusedCalls(d);
    // Reported on its own so that the failure text names the refused calls; the result below turns
    // false for them too.
    EXPECT_EQ("", refused) << "calls refused as misuse";
    return d.databases == 0 && d.notes == 0 && d.indexes == 0 && d.memoryBlocks == 0 && d.locks == 0 &&
           refused.empty();
}

std::string TakeRefused()
{
    // Read before the reset, which would otherwise wipe the calls to be reported.
    std::string refused = support::RefusedCalls(Diagnostics());
    TambyDiagReset();
    return refused;
}

bool WriteDatabase(const ClientFolder& folder, const std::string& name, const tambywriter::Database& database)
{
    tambywriter::Error error;
    bool ok = tambywriter::WriteDatabase(folder.Data(name), database, &error);
    EXPECT_TRUE(ok) << error.path << ": " << error.message;
    return ok;
}

tambywriter::View NumberView(const std::string& name, DWORD count, int columns)
{
    tambywriter::View view;
    view.name = name;
    for (int k = 0; k < columns; ++k) {
        tambywriter::Column column;
        column.item = "C" + std::to_string(k);
        column.title = "T" + std::to_string(k);
        view.columns.push_back(column);
    }
    view.generatedCount = count;
    // Captures columns by value because the view carries this function out of NumberView, whose
    // parameters are gone by then. Entry 2, column 1 gets 2 * 1000 + 1 = 2001.
    view.generate = [columns](DWORD i, tambywriter::Entry* entry) {
        entry->level = 0;
        entry->values.resize(columns);
        for (int k = 0; k < columns; ++k)
            entry->values[k] = tambywriter::Value::Number(i * 1000.0 + k);
    };
    return view;
}

MEMHANDLE BlockWith(const std::string& bytes)
{
    MEMHANDLE memory = 0;
    if (OSMemAlloc(0, static_cast<DWORD>(bytes.size()), &memory) != TAMBY_OK)
        return 0;
    void* at = OSLockObject(memory);
    if (at) {
        memcpy(at, bytes.data(), bytes.size());
        OSUnlockObject(memory);
    }
    return memory;
}

}  // namespace libtest
