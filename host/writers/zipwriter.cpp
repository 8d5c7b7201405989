// Local headers, data and the central directory as the zip format lays them out
// (little-endian; version 2.0, method 8 = deflate).
#include <windows.h>
#include <zlib.h>

#include <cstring>

#include "host/hostlimits.h"
#include "workers.h"
#include "zipwriter.h"

namespace host {

namespace {

// The workbook (--xlsx): deflate at zlib's fastest level, which already makes a sheet's
// XML some nine times smaller; the default memory level; room beyond zlib's bound.
constexpr int kDeflateLevel = 1;
constexpr int kDeflateMemoryLevel = 8;
constexpr size_t kDeflateSlack = 64;

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersion = 20;  // 2.0: deflate
constexpr uint16_t kMethodDeflate = 8;
constexpr uint64_t kLargest = 0xFFFFFFFFu;
constexpr size_t kLargestEntries = 0xFFFF;
const wchar_t kTooLarge[] = L"the workbook is larger than a zip file without extensions can hold (4 GiB)";

// One block of a part, compressed.
struct Block {
    std::string compressed;
    uint32_t crc = 0;
    uint64_t size = 0;
    bool ok = false;
};

// An Output that deflates what it is given into a block and keeps its CRC-32 and size.
class DeflateOutput : public Output {
public:
    explicit DeflateOutput(Block* block) : Output(kOutputBufferBytes), block_(block)
    {
        ready_ = deflateInit2(&stream_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, kDeflateMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~DeflateOutput() override
    {
        if (ready_)
            deflateEnd(&stream_);
    }
    // Ends the block: the last one of a part ends the deflate stream, any other ends on
    // a byte boundary so that the next block's stream can follow it.
    bool Finish(bool last) { return Flush() && ready_ && Deflate(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH); }

protected:
    bool Drain(const char* data, size_t size) override
    {
        if (!ready_)
            return false;
        block_->crc = static_cast<uint32_t>(crc32(block_->crc, reinterpret_cast<const Bytef*>(data),
                                                  static_cast<uInt>(size)));
        block_->size += size;
        return Deflate(data, size, Z_NO_FLUSH);
    }

private:
    bool Deflate(const char* data, size_t size, int flush)
    {
        std::string& out = block_->compressed;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            // Room after what is there, as much as deflate may give for this input.
            size_t before = out.size();
            size_t room = deflateBound(&stream_, stream_.avail_in) + kDeflateSlack;
            out.resize(before + room);
            stream_.next_out = reinterpret_cast<Bytef*>(&out[before]);
            stream_.avail_out = static_cast<uInt>(room);
            int result = deflate(&stream_, flush);
            out.resize(before + room - stream_.avail_out);
            if (result == Z_STREAM_ERROR)
                return false;
            bool done = flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out > 0;
            if (done)
                return true;
        }
    }

    Block* block_;
    z_stream stream_ = {};
    bool ready_ = false;
};

void Put16(std::string* out, uint16_t value)
{
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>(value >> 8));
}

void Put32(std::string* out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

}  // namespace

ZipWriter::ZipWriter(Output* out) : out_(out)
{
    // Parts carry the local time of writing, in the two-second steps of the format.
    SYSTEMTIME now;
    GetLocalTime(&now);
    dosTime_ = static_cast<uint16_t>((now.wHour << 11) | (now.wMinute << 5) | (now.wSecond / 2));
    dosDate_ = static_cast<uint16_t>(((now.wYear - 1980) << 9) | (now.wMonth << 5) | now.wDay);
}

void ZipWriter::PutSharedFields(const Entry& entry, std::string* out) const
{
    Put16(out, kVersion);  // needed to extract
    Put16(out, 0);         // flags
    Put16(out, kMethodDeflate);
    Put16(out, dosTime_);
    Put16(out, dosDate_);
    Put32(out, entry.crc);
    Put32(out, entry.compressedSize);
    Put32(out, entry.size);
    Put16(out, static_cast<uint16_t>(entry.name.size()));
    Put16(out, 0);  // extra field
}

bool ZipWriter::Fail(const std::wstring& text)
{
    error_ = text;
    return false;
}

bool ZipWriter::AddPart(const char* name, const std::function<void(Output*)>& write)
{
    return AddPart(name, 1, [&write](size_t, Output* out) {
        write(out);
        return true;
    }, std::wstring());
}

bool ZipWriter::AddPart(const char* name, size_t blocks, const std::function<bool(size_t, Output*)>& write,
                        const std::wstring& writeError)
{
    if (blocks == 0)
        blocks = 1;
    std::vector<Block> parts(blocks);
    std::vector<char> written(blocks, 0);
    RunTasks(blocks, [&](size_t b) {
        DeflateOutput deflater(&parts[b]);
        written[b] = write(b, &deflater);
        parts[b].ok = deflater.Finish(b + 1 == blocks);
    });

    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    for (size_t b = 0; b < blocks; ++b) {
        if (!written[b])
            return Fail(writeError);
        if (!parts[b].ok)
            return Fail(L"compressing the part " + Wide(name) + L" failed");
        crc = b == 0 ? parts[b].crc
                     : static_cast<uint32_t>(crc32_combine(crc, parts[b].crc, static_cast<z_off_t>(parts[b].size)));
        size += parts[b].size;
        compressedSize += parts[b].compressed.size();
    }
    if (size > kLargest || compressedSize > kLargest || written_ > kLargest || entries_.size() >= kLargestEntries)
        return Fail(kTooLarge);

    Entry entry{name, crc, static_cast<uint32_t>(compressedSize), static_cast<uint32_t>(size),
                static_cast<uint32_t>(written_)};
    std::string header;
    Put32(&header, kLocalHeaderSignature);
    PutSharedFields(entry, &header);
    header += entry.name;
    out_->Write(header);
    for (Block& part : parts) {
        out_->Write(part.compressed);
        std::string().swap(part.compressed);
    }
    written_ += header.size() + compressedSize;
    entries_.push_back(entry);
    return true;
}

bool ZipWriter::Finish()
{
    std::string directory;
    for (const Entry& entry : entries_) {
        Put32(&directory, kCentralHeaderSignature);
        Put16(&directory, kVersion);  // made by: MS-DOS, 2.0
        PutSharedFields(entry, &directory);
        Put16(&directory, 0);  // comment
        Put16(&directory, 0);  // disk
        Put16(&directory, 0);  // internal attributes
        Put32(&directory, 0);  // external attributes
        Put32(&directory, entry.offset);
        directory += entry.name;
    }
    if (written_ + directory.size() > kLargest)
        return Fail(kTooLarge);
    std::string end;
    Put32(&end, kEndSignature);
    Put16(&end, 0);  // this disk
    Put16(&end, 0);  // the disk of the directory
    Put16(&end, static_cast<uint16_t>(entries_.size()));
    Put16(&end, static_cast<uint16_t>(entries_.size()));
    Put32(&end, static_cast<uint32_t>(directory.size()));
    Put32(&end, static_cast<uint32_t>(written_));
    Put16(&end, 0);  // comment
    out_->Write(directory);
    out_->Write(end);
    written_ += directory.size() + end.size();
    return true;
}

}  // namespace host
