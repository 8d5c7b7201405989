// A zip container of deflated parts, the form of an Office Open XML workbook. Each part
// is compressed (zlib) into memory as it is written, then put down with its CRC-32 and
// sizes in its local header, so no data descriptors are needed. A large part is made of
// blocks that are written and compressed on several threads at once, each a deflate
// stream of its own ended on a byte boundary, so that in order they make one stream.
// Sizes stay within the 32-bit fields of a zip without extensions; a larger part fails.
#ifndef HOST_ZIPWRITER_H
#define HOST_ZIPWRITER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/output.h"

namespace host {

class ZipWriter {
public:
    // Writes to out, which must outlive the writer.
    explicit ZipWriter(Output* out);

    // A part named name (ASCII), its bytes written by write into the Output it is given.
    // False when compressing fails or the part is too large; error says which.
    bool AddPart(const char* name, const std::function<void(Output*)>& write);
    // A part of blocks 0 to blocks - 1, block b written by write(b, out), perhaps on
    // another thread and at the same time as other blocks. A false from write fails
    // the part with writeError.
    bool AddPart(const char* name, size_t blocks, const std::function<bool(size_t, Output*)>& write,
                 const std::wstring& writeError);
    // The central directory; after it nothing more can be added.
    bool Finish();
    const std::wstring& Error() const { return error_; }

private:
    struct Entry {
        std::string name;
        uint32_t crc;
        uint32_t compressedSize;
        uint32_t size;
        uint32_t offset;
    };
    // From "version needed" to the extra field's length: what a local header and a
    // directory entry have in common.
    void PutSharedFields(const Entry& entry, std::string* out) const;
    bool Fail(const std::wstring& text);

    Output* out_;
    uint64_t written_ = 0;
    uint16_t dosTime_ = 0;
    uint16_t dosDate_ = 0;
    std::vector<Entry> entries_;
    std::wstring error_;
};

}  // namespace host

#endif
