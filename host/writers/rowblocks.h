// Rows of a sheet written in blocks made on several threads at once and handed to the
// output in order, so that a large range is written in a fraction of the time one
// thread takes. Only a few blocks are held at a time.
#ifndef HOST_ROWBLOCKS_H
#define HOST_ROWBLOCKS_H

#include <functional>
#include <string>

#include "host/output.h"

namespace host {

// Rows [first, end) of a block, about kCellsPerBlock cells of a sheet of this many
// columns; block counts from 0.
struct RowBlocks {
    RowBlocks(unsigned rows, unsigned columns);
    size_t Count() const { return count; }
    unsigned First(size_t block) const { return static_cast<unsigned>(block * rowsPerBlock); }
    unsigned End(size_t block) const;

    unsigned rows;
    unsigned rowsPerBlock;
    size_t count;
};

// write(first, end, out) puts down rows first to end - 1 (perhaps on another thread, at
// the same time as other blocks); the blocks reach out in order. False as soon as a
// write returns false.
using BlockWriter = std::function<bool(unsigned first, unsigned end, Output* out)>;
bool WriteRowBlocks(unsigned rows, unsigned columns, const BlockWriter& write, Output* out);

}  // namespace host

#endif
