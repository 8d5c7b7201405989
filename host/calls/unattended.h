// Unattended mode: a CBT hook on the calling thread answers every dialog the libraries
// open. The browse dialog gets OK on the database it selected when it opened (and
// Cancel if it stays open after that); a message box has its caption and text printed
// to standard error and is closed with its first button, the libraries' own without
// being shown, so that they are answered where no window can be made. Nothing waits
// for a person.
#ifndef HOST_UNATTENDED_H
#define HOST_UNATTENDED_H

#include <windows.h>

#include <string>

namespace host {

// Why no person can see a window this process opens (no window can be made, Wine's
// null graphics driver, a window station that is not visible), or empty when one can.
std::wstring WhyNoOneSeesWindows();

// False where a top-level window cannot be made at all (Wine with no graphics driver it
// can load), so no dialog can open; WhyNoWindowCanBeMade says so, with the remedy.
bool WindowsCanBeMade();
std::wstring WhyNoWindowCanBeMade();

class Unattended {
public:
    // enabled false: nothing is hooked (a person answers).
    explicit Unattended(bool enabled);
    ~Unattended();
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;
    bool Active() const { return hook_ != nullptr; }
    // A library just loaded: its message boxes are printed and answered, never shown.
    // False when that cannot be done; true at once when not active.
    bool AnswerMessageBoxesOf(HMODULE module) const;

private:
    HHOOK hook_ = nullptr;
};

}  // namespace host

#endif
