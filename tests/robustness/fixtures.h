// The stored things the campaigns start from, built in code: a database whose one view
// has a column of every class and entries of every value kind, and workspaces of the
// three layouts. Texts are short, so that no mutation can make a cell longer than 512
// bytes (which would log and warn).
#ifndef TESTS_ROBUSTNESS_FIXTURES_H
#define TESTS_ROBUSTNESS_FIXTURES_H

#include <string>

#include "tambylib/writer/tambywriter.h"

namespace robust {

extern const char kFixtureView[];       // the view's name, ASCII
extern const char kFixtureViewAlias[];

tambywriter::Database ImportFixture();
// version 7, 8 or 9; large: 23 pages and 25 databases, on pages 0 to 22.
tambywriter::Workspace WorkspaceFixture(int version, bool large);

// The bytes of a database file as the writer makes it; "" on failure.
std::string DatabaseBytes(const tambywriter::Database& database, const std::string& scratchPath);
// A workspace file whose workspace object is exactly object.
tambywriter::Database WorkspaceFile(const std::string& object);

}  // namespace robust

#endif
