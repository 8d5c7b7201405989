// pick, import and browse: load the libraries, answer dialogs when unattended, import,
// then show the range and write it where asked.
#include <memory>

#include "commands.h"
#include "console.h"
#include "host/calls/import.h"
#include "host/calls/inputs.h"
#include "host/calls/pick.h"
#include "host/calls/unattended.h"
#include "host/writers/delimited.h"
#include "host/writers/outputwriters.h"
#include "host/writers/tableprint.h"
#include "host/writers/workers.h"
#include "hostlimits.h"
#include "output.h"
#include "paths.h"
#include "text.h"

namespace host {

namespace {

// Terminal table: the widest a column is shown (longer cells end in "...").
constexpr int kMaxShownWidth = 30;

int Failure(int exitCode, const std::wstring& text)
{
    PrintError(text);
    return exitCode;
}

// Dialogs are answered when asked for, and where no person could answer them.
bool AnswersDialogs(const Arguments& arguments)
{
    if (arguments.unattended)
        return true;
    std::wstring why = WhyNoOneSeesWindows();
    if (why.empty())
        return false;
    PrintError(L"no one can see a window here (" + why +
               L"), so dialogs and message boxes are answered as with --unattended");
    return true;
}

// Runs the command, hooked for the whole of it when its dialogs are to be answered.
template <typename Run>
int WithDialogsAnswered(const Arguments& arguments, Run command)
{
    bool answer = AnswersDialogs(arguments);
    Unattended unattended(answer);
    if (answer && !unattended.Active()) {
        PrintError(L"cannot watch for dialogs, so --unattended cannot work: " + SystemErrorText(GetLastError()));
        return kExitSetup;
    }
    return command(unattended);
}

// Writes a file through a writer; false with a message when it cannot be written.
template <typename Writer>
bool WriteFileWith(const std::wstring& path, Writer write, std::wstring* error)
{
    FileOutput file(path);
    std::wstring why;
    if (!file.IsOpen() || !write(&file, &why) || !file.Commit()) {
        *error = L"cannot write " + path + L": " + (why.empty() ? SystemErrorText(GetLastError()) : why);
        return false;
    }
    return true;
}

// The table on the terminal, or TSV when asked for without a file.
void Show(const Sheet& sheet, const Arguments& arguments, const ImportRequest& request)
{
    if (WritesToStandardOutput(arguments))
        return;  // the output there takes the table's place
    if (arguments.tsv && OutputOf(arguments, kCsvOption).empty()) {
        ConsoleOutput out(Stream::Out);
        WriteDelimited(sheet, Format::Tsv, false, &out);
        return;
    }
    unsigned entries = sheet.Rows() > 0 ? sheet.Rows() - 1 : 0;
    std::wstring heading = L"view \"" + AnsiToWide(request.view) + L"\": " + std::to_wstring(sheet.Columns()) +
                           L" columns, " + std::to_wstring(sheet.Rows()) + L" rows (the titles and " +
                           std::to_wstring(entries) + (entries == 1 ? L" entry)\n" : L" entries)\n");
    Print(Stream::Out, heading);
    if (sheet.Columns() == 0) {
        Print(Stream::Out, L"(the view's design has no column to import)\n");
        return;
    }
    ConsoleOutput out(Stream::Out);
    out.Put('\n');
    WriteTable(sheet, kMaxShownWidth, &out);
    out.Put('\n');
}

// The outputs asked for; what was written goes into done, or false with a message.
bool WriteFiles(const Sheet& sheet, const Arguments& arguments, const ImportRequest& request, std::wstring* done,
                std::wstring* error)
{
    const WriteSource source{sheet, request.view, arguments};
    const std::vector<OutputWriter>& writers = OutputWriters();
    for (size_t w = 0; w < writers.size(); ++w) {
        const std::wstring& path = arguments.outputs[w];
        if (path.empty())
            continue;
        auto write = [&](Output* out, std::wstring* why) { return writers[w].write(source, out, why); };
        if (WritesToStandardOutput(path)) {
            ConsoleOutput out(Stream::Out);
            std::wstring why;
            if (!write(&out, &why) || !out.Flush()) {
                *error = L"cannot write to standard output: " + (why.empty() ? SystemErrorText(GetLastError()) : why);
                return false;
            }
            continue;
        }
        if (!WriteFileWith(path, write, error))
            return false;
        *done += L"wrote " + path + L" (" + writers[w].what(arguments) + L")\n";
    }
    return true;
}

// The table and the files, each written on a thread of its own (both only read the
// sheet) from construction to Finish, while the import's thread frees the library's
// cells. What the writing says follows the table.
class Delivery {
public:
    Delivery(const Sheet& sheet, const Arguments& arguments, const ImportRequest& request)
        : report_(WritesToStandardOutput(arguments) ? Stream::Err : Stream::Out),
          terminal_([&sheet, &arguments, &request] { Show(sheet, arguments, request); }),
          files_([this, &sheet, &arguments, &request] {
              written_ = WriteFiles(sheet, arguments, request, &done_, &error_);
          })
    {
    }
    // The exit code.
    int Finish()
    {
        terminal_.Join();
        files_.Join();
        if (!written_)
            return Failure(kExitOutput, error_);
        Print(report_, done_);
        return kExitOk;
    }

private:
    // What was written goes where it cannot mix with data on standard output.
    Stream report_;
    // Before the workers, which use them from the start.
    std::wstring done_;
    std::wstring error_;
    bool written_ = false;
    Worker terminal_;
    Worker files_;
};

// A library's message boxes, answered when dialogs are.
bool AnswerMessageBoxes(const Unattended& unattended, const Module& library, const wchar_t* name,
                        std::wstring* error)
{
    if (unattended.AnswerMessageBoxesOf(library.Handle()))
        return true;
    *error = std::wstring(L"cannot answer the message boxes of ") + name + L": its imports of MessageBoxA and "
             L"MessageBoxW cannot be redirected";
    return false;
}

// An output over an input of the run would destroy what it was made from: refused
// before anything is read or written.
bool OutputsSpareInputs(const Arguments& arguments, const ImportRequest& request, std::wstring* error)
{
    const std::vector<OutputWriter>& writers = OutputWriters();
    std::vector<RunInput> inputs = ImportInputs(request);
    for (size_t w = 0; w < writers.size(); ++w) {
        const std::wstring& path = arguments.outputs[w];
        if (path.empty() || WritesToStandardOutput(path))
            continue;
        for (const RunInput& input : inputs) {
            if (!SameFile(path, input.path))
                continue;
            *error = std::wstring(writers[w].option) + L" names " + input.what + L", " + input.path +
                     L": an output never replaces an input of the run";
            return false;
        }
    }
    return true;
}

int Import(const Arguments& arguments, const ImportRequest& request, const Unattended& unattended)
{
    std::wstring error;
    if (!OutputsSpareInputs(arguments, request, &error))
        return Failure(kExitUsage, error);
    ImportLibraries libraries;
    if (!LoadImport(&libraries, &error) ||
        !AnswerMessageBoxes(unattended, libraries.tessik, kTessikLibrary, &error))
        return Failure(kExitSetup, error);
    Sheet sheet;
    std::unique_ptr<Delivery> delivery;
    auto taken = [&] { delivery.reset(new Delivery(sheet, arguments, request)); };
    int exitCode = ImportView(libraries, request, &sheet, taken, &error);
    if (exitCode != kExitOk)
        return Failure(exitCode, error);
    return delivery->Finish();
}

int Pick(Choice* choice, const Unattended& unattended)
{
    std::wstring error;
    BrowserLibrary library;
    if (!LoadBrowser(&library, &error) ||
        !AnswerMessageBoxes(unattended, library.corvane, kCorvaneLibrary, &error))
        return Failure(kExitSetup, error);
    // Else the browser's dialog fails to open and the pick reads as a cancel.
    if (!WindowsCanBeMade())
        return Failure(kExitSetup, L"the browse dialog cannot open: " + WhyNoWindowCanBeMade());
    switch (PickDatabase(library, choice, &error)) {
    case PickResult::Failed:
        return Failure(kExitSetup, error);
    case PickResult::Cancelled:
        Print(Stream::Out, L"cancelled: no database was chosen\n");
        return kExitCancelled;
    case PickResult::Chosen:
        break;
    }
    Print(Stream::Out, DescribeChoice(*choice));
    return kExitOk;
}

}  // namespace

int RunPick(const Arguments& arguments)
{
    return WithDialogsAnswered(arguments, [](const Unattended& unattended) {
        Choice choice;
        return Pick(&choice, unattended);
    });
}

int RunImport(const Arguments& arguments)
{
    ImportRequest request;
    std::wstring error;
    if (!MakeImportRequest(arguments.server, arguments.file, arguments.view, &request, &error))
        return Failure(kExitUsage, error);
    return WithDialogsAnswered(arguments,
                               [&](const Unattended& unattended) { return Import(arguments, request, unattended); });
}

int RunBrowse(const Arguments& arguments)
{
    ImportRequest request;
    std::wstring error;
    // The view name is checked before the dialog opens, so a bad one wastes no choice.
    if (!MakeImportRequest(L"", L"", arguments.view, &request, &error))
        return Failure(kExitUsage, error);
    return WithDialogsAnswered(arguments, [&](const Unattended& unattended) {
        Choice choice;
        int exitCode = Pick(&choice, unattended);
        if (exitCode != kExitOk)
            return exitCode;
        request.server = choice.server;
        request.file = choice.file;
        return Import(arguments, request, unattended);
    });
}

}  // namespace host
