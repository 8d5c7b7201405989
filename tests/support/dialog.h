// A driver for modal dialogs in tests: a timer on the test's own thread finds the dialog
// by its caption, runs scripted steps against it one tick at a time, catches every other
// dialog-class window (message boxes) and closes it, and ends the dialog if the script
// leaves it open. Plus readers and actions for the tree control inside.
#ifndef TESTS_SUPPORT_DIALOG_H
#define TESTS_SUPPORT_DIALOG_H

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace support {

// A message box (or any other "#32770" window but the driven dialog) that was caught.
struct CaughtBox {
    std::string caption;  // ANSI, as GetWindowTextA gives it
    std::string text;     // the box's text control
    HWND owner = nullptr;
    HICON icon = nullptr;          // the box's icon (compare with LoadIcon(0, IDI_...))
    bool dialogEnabled = false;    // the driven dialog while the box was up
};

class DialogDriver {
public:
    using Step = std::function<void(HWND dialog)>;

    // caption: the driven dialog's caption in the ANSI code page.
    explicit DialogDriver(std::string caption);

    // Adds a step; each runs on its own timer tick, after the messages that the
    // previous step posted have been handled. A step may also send messages that open
    // message boxes: those are caught while the step waits.
    DialogDriver& Then(Step step);

    // Calls run, which shows the dialog modally on this thread, with the driver active.
    // When the steps are done and the dialog is still open after graceMs, it is ended
    // with EndDialog(0) and timedOut is set.
    void Run(const std::function<void()>& run, unsigned graceMs = 3000);

    bool sawDialog = false;
    bool timedOut = false;
    size_t stepsRun = 0;
    std::vector<CaughtBox> boxes;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void OnTick();
    HWND FindDialog() const;
    void CatchBoxes(HWND dialog);

    std::string caption;
    std::vector<Step> steps;
    std::vector<HWND> closedBoxes;
    bool inStep = false;
    DWORD idleSince = 0;
    unsigned graceMs = 3000;
};

// Every top-level "#32770" window of the calling thread (dialogs and message boxes).
std::vector<HWND> ThreadDialogs();

// One tree item as the user sees it.
struct TreeItem {
    HTREEITEM handle = nullptr;
    std::string text;  // through the owner's text callback when the item asks for it
    int image = -1;
    int selectedImage = -1;
    bool expanded = false;
    bool selected = false;  // the caret item
    LPARAM param = 0;
    std::vector<TreeItem> children;
};

// The whole tree, in the control's order.
std::vector<TreeItem> ReadTree(HWND tree);
TreeItem ReadTreeItem(HWND tree, HTREEITEM item);  // without children
HTREEITEM CaretItem(HWND tree);
// The item reached by texts from the top level down; null when there is none.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string>& texts);
// Makes item the caret item, as a click does (TVM_SELECTITEM, TVGN_CARET).
bool SelectTreeItem(HWND tree, HTREEITEM item);
// A double-click on the item's text: its first click selects the item (TVM_SELECTITEM),
// then WM_LBUTTONDBLCLK, on which the control notifies its owner (NM_DBLCLK) and then
// does its own double-click handling. false when the item has no visible rect.
bool DoubleClickTreeItem(HWND tree, HTREEITEM item);
// WM_NOTIFY NM_DBLCLK to the dialog, as the tree control with id sends it.
void NotifyDoubleClick(HWND dialog, int treeId);
// BM_CLICK on a button of the dialog (sent: returns after the click was handled).
void ClickButton(HWND dialog, int id);
// A key press (WM_KEYDOWN / WM_KEYUP) posted to the window that has the focus.
void PostKey(HWND dialog, WPARAM key);

}  // namespace support

#endif
