// The client library's own layer: a database file walked through the library's
// exports as a careful reader would (design note, "$ViewFormat" records, formula
// texts, every entry, text-list items, time texts), checking that each call answers
// with a status or with bytes that the file holds and that lie inside the block handed
// out, and that closing everything leaves nothing held.
#ifndef TESTS_ROBUSTNESS_LIBRARYPROBE_H
#define TESTS_ROBUSTNESS_LIBRARYPROBE_H

#include <string>

#include "report.h"
#include "watch.h"

namespace robust {

// path as TBXDbOpen takes it (relative to the client's data folder); file: the bytes
// stored there.
void ProbeDatabase(const std::string& path, const std::string& view, const std::string& file,
                   const ClientWatch& client, Report& report);

}  // namespace robust

#endif
