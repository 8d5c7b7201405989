// ANSI text to UTF-8 at the speed of a table look-up, with the system's own results:
// the tables are made once from MultiByteToWideChar and WideCharToMultiByte, a byte at
// a time for a single-byte code page and a lead and trail byte at a time for a
// double-byte one; UTF-8 (65001) is copied once checked. What the tables do not hold
// (a lone lead byte, a byte or pair the code page does not define, a sequence that is
// not UTF-8, a code page of another kind) goes through the system's two calls.
#ifndef HOST_UTF8FROMANSI_H
#define HOST_UTF8FROMANSI_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class Utf8FromAnsi {
public:
    explicit Utf8FromAnsi(unsigned codePage);
    // The converter of the process's ANSI code page, made on first use.
    static const Utf8FromAnsi& Ansi();

    // Appends the text's UTF-8; false (with nothing appended) when the system cannot
    // convert it. May be called from several threads at once.
    bool Append(const char* text, size_t size, std::string* utf8) const;
    // Appends the text's UTF-8 when the tables hold all of it; false, with nothing
    // appended, when a part of it needs the system's calls.
    bool AppendFromTables(const char* text, size_t size, std::string* utf8) const;
    // The same into out, which has room for kMostBytesPerByte bytes a byte of text; the
    // end of what was written, or nullptr.
    char* ConvertFromTables(const char* text, size_t size, char* out) const;
    static constexpr size_t kMostBytesPerByte = 3;

private:
    enum class Kind { Other, Tables, Utf8 };
    // A character's UTF-8, at most three bytes; length 0 when the tables do not hold it.
    struct Code {
        uint8_t length;
        char bytes[3];
    };
    static constexpr int kNoLead = -1;

    char* ConvertTables(const unsigned char* text, size_t size, char* out) const;

    unsigned codePage_;
    Kind kind_ = Kind::Other;
    Code single_[256] = {};
    int leadIndex_[256];       // a lead byte's row of pairs_, or kNoLead
    std::vector<Code> pairs_;  // 256 trail bytes a lead byte
};

}  // namespace host

#endif
