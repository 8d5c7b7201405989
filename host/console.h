// Output of the host: to a console as UTF-16 (WriteConsoleW), to a pipe or a file as
// UTF-8, so that Japanese text reads right either way.
#ifndef HOST_CONSOLE_H
#define HOST_CONSOLE_H

#include <string>

#include "output.h"

namespace host {

enum class Stream { Out, Err };

void Print(Stream stream, const std::wstring& text);
// "sheethost: " and the text, on standard error.
void PrintError(const std::wstring& text);

// Buffered UTF-8 text to standard output or error. A pipe or a file takes it as it is;
// for a console it is converted a buffer at a time, and a character cut at the end of
// one buffer is carried over to the next.
class ConsoleOutput : public Output {
public:
    explicit ConsoleOutput(Stream stream);
    ~ConsoleOutput() override;

protected:
    bool Drain(const char* data, size_t size) override;

private:
    // Converts and writes text that ends on a whole character.
    bool WriteText(const char* data, size_t size);

    void* handle_;
    bool console_;
    std::string carry_;
    std::string joined_;
    std::wstring wide_;
};

}  // namespace host

#endif
