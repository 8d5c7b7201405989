// A batch of blocks at a time: made into strings by RunTasks, then written in order.
#include <algorithm>
#include <string>
#include <vector>

#include "host/hostlimits.h"
#include "rowblocks.h"
#include "workers.h"

namespace host {

namespace {

// A large range is written (and a workbook compressed) in blocks of about this many
// cells; a batch of this many blocks a thread is held at once.
constexpr unsigned kCellsPerBlock = 32768;
constexpr size_t kBlocksPerThread = 2;

}  // namespace

RowBlocks::RowBlocks(unsigned rowCount, unsigned columns)
    : rows(rowCount), rowsPerBlock(std::max(1u, kCellsPerBlock / std::max(1u, columns))),
      count((static_cast<size_t>(rowCount) + rowsPerBlock - 1) / rowsPerBlock)
{
}

unsigned RowBlocks::End(size_t block) const
{
    return static_cast<unsigned>(std::min<size_t>(rows, (block + 1) * rowsPerBlock));
}

bool WriteRowBlocks(unsigned rows, unsigned columns, const BlockWriter& write, Output* out)
{
    const RowBlocks blocks(rows, columns);
    const size_t batch = kMaxWorkerThreads * kBlocksPerThread;
    std::vector<std::string> texts(std::min(batch, blocks.Count()));
    std::vector<char> written(texts.size());
    for (size_t start = 0; start < blocks.Count(); start += batch) {
        size_t count = std::min(batch, blocks.Count() - start);
        RunTasks(count, [&](size_t i) {
            texts[i].clear();
            {
                StringOutput text(&texts[i]);
                written[i] = write(blocks.First(start + i), blocks.End(start + i), &text) && text.Flush();
            }
        });
        for (size_t i = 0; i < count; ++i) {
            if (!written[i])
                return false;
            out->Write(texts[i]);
        }
    }
    return true;
}

}  // namespace host
