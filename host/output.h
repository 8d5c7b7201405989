// Buffered output of bytes: the writers of the table, CSV, TSV and the workbook put
// their text into an Output, which hands it on in large chunks (to a file, a string,
// standard output or a compressor). After a failed hand-over every later write is
// dropped and Failed() stays true.
#ifndef HOST_OUTPUT_H
#define HOST_OUTPUT_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Output {
public:
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    virtual ~Output() = default;

    void Put(char c)
    {
        if (used_ == buffer_.size())
            Spill();
        buffer_[used_++] = c;
    }
    void Write(const char* data, size_t size)
    {
        if (size <= buffer_.size() - used_) {
            memcpy(buffer_.data() + used_, data, size);
            used_ += size;
            return;
        }
        WriteLong(data, size);
    }
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    void Repeat(char c, size_t count);

    // Hands on what is buffered; false when this or an earlier hand-over failed.
    bool Flush();
    bool Failed() const { return failed_; }

protected:
    explicit Output(size_t capacity);
    // Takes size bytes on; false when they could not be taken.
    virtual bool Drain(const char* data, size_t size) = 0;

private:
    void Spill();
    void WriteLong(const char* data, size_t size);

    std::vector<char> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

// Everything written is appended to a string.
class StringOutput : public Output {
public:
    explicit StringOutput(std::string* target);
    ~StringOutput() override { Flush(); }

protected:
    bool Drain(const char* data, size_t size) override;

private:
    std::string* target_;
};

// A file written beside its final path, under a new name of its own (path + ".new", or
// numbered when that is taken), and moved over it by Commit, so that an old file stays
// whole when writing fails; without Commit the new file is deleted. A disk that takes
// fewer bytes than written is reported as full.
class FileOutput : public Output {
public:
    explicit FileOutput(const std::wstring& path);
    ~FileOutput() override;
    bool IsOpen() const;
    // Flushes the file to the disk, closes it and moves it into place. On failure GetLastError() tells
    // why (the first error met), and nothing is left beside the path.
    bool Commit();

protected:
    bool Drain(const char* data, size_t size) override;

private:
    void Discard();

    std::wstring path_;
    std::wstring temporary_;
    void* file_;
    unsigned long error_ = 0;
};

}  // namespace host

#endif
