// tambymkdb's input: the JSON of docs/database-json.md turned into the writer's model, with
// every unknown key, wrong type and out-of-range number reported by its JSON path.
#ifndef TOOLS_TAMBYMKDB_JSONMODEL_H
#define TOOLS_TAMBYMKDB_JSONMODEL_H

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "tambylib/writer/tambywriter.h"

namespace tambymkdb {

// An input error: the JSON path ("$.views[0].name") and what is wrong there.
struct InputError : std::runtime_error {
    InputError(const std::string& where, const std::string& message)
        : std::runtime_error(where + ": " + message), path(where) {}
    std::string path;
};

enum class FileKind { kDatabase, kWorkspace };

// The kind of file that the document describes ("kind").
FileKind KindOf(const nlohmann::json& document);
tambywriter::Database ReadDatabase(const nlohmann::json& document);
tambywriter::Workspace ReadWorkspace(const nlohmann::json& document);

}  // namespace tambymkdb

#endif
