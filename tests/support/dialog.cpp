// The modal dialog driver and the tree control readers.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "dialog.h"

namespace support {

namespace {

// Drives a modal dialog from inside its own message loop: while Run is blocked in the caller's
// function, a thread timer keeps calling Tick, which hands over to the driver in activeDriver. A
// tick first records and closes other dialog windows, then runs at most one scripted step, and
// ends the dialog once the script is used up and the grace time has passed. The free functions
// after the driver read the tree control and act on it and on the dialog by window messages; a
// step can call them with the dialog handle it receives.
const char kDialogClass[] = "#32770";
// Windows gives a message box's text control id 0xFFFF and its icon 0x14; Wine gives
// them 100 and 0x440.
const int kMessageBoxTextIds[] = {0xFFFF, 100};
const int kMessageBoxIconIds[] = {0x14, 0x440};
const UINT kTickMs = 15;
// Counts the terminating null, so window and item texts are cut at 519 bytes.
const int kTextSize = 520;

// A timer callback gets no user pointer, so Tick finds its driver here. Null outside Run; a nested
// Run puts the outer driver back when it ends.
DialogDriver* activeDriver;

std::string WindowText(HWND window)
{
    char text[kTextSize] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool IsDialogClass(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, kDialogClass) == 0;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM list)
{
    if (IsDialogClass(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

// The enumeration covers top-level windows only, so a dialog embedded as a child of another window
// is not in the list.
std::vector<HWND> ThreadDialogs()
{
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

DialogDriver::DialogDriver(std::string dialogCaption) : caption(std::move(dialogCaption)) {}

DialogDriver& DialogDriver::Then(Step step)
{
    steps.push_back(std::move(step));
    return *this;
}

// Null until the dialog is visible and again once it is hidden or gone, which OnTick takes as
// "nothing to drive yet".
HWND DialogDriver::FindDialog() const
{
    for (HWND window : ThreadDialogs()) {
        if (IsWindowVisible(window) && WindowText(window) == caption)
            return window;
    }
    return nullptr;
}

void DialogDriver::CatchBoxes(HWND dialog)
{
    for (HWND window : ThreadDialogs()) {
        if (window == dialog || !IsWindowVisible(window))
            continue;
        // The OK posted below is handled after this tick, so the same box can still be up at the
        // next one; without this list it would be recorded twice.
        if (std::find(closedBoxes.begin(), closedBoxes.end(), window) != closedBoxes.end())
            continue;
        CaughtBox box;
        box.caption = WindowText(window);
        for (int id : kMessageBoxTextIds) {
            HWND text = GetDlgItem(window, id);
            // The first id that yields a text wins; ids the box lacks give a null control and are
            // skipped.
            if (text && box.text.empty())
                box.text = WindowText(text);
        }
        for (int id : kMessageBoxIconIds) {
            HWND icon = GetDlgItem(window, id);
            if (icon && !box.icon)
                box.icon = reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
        }
        box.owner = GetWindow(window, GW_OWNER);
        // False also when the driven dialog is not up, so a box shown before it opens reads as
        // "disabled".
        box.dialogEnabled = dialog && IsWindowEnabled(dialog);
        boxes.push_back(box);
        closedBoxes.push_back(window);
        // Posted, not sent: the tick returns first and the box's own message loop then handles the
        // OK.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (activeDriver)
        activeDriver->OnTick();
}

// Can be entered again while a step is running: a step that opens a box waits in that box's
// message loop, which dispatches further ticks.
void DialogDriver::OnTick()
{
    HWND dialog = FindDialog();
    // Runs even without a dialog, so boxes that appear before it opens or after it closes are
    // caught too.
    CatchBoxes(dialog);
    // A step that is still running (it sent a message that opened a box) gets its box
    // closed above; the next step waits until it has returned.
    if (inStep || !dialog)
        return;
    sawDialog = true;
    if (stepsRun < steps.size()) {
        inStep = true;
        // The count goes up before the call, so stepsRun includes a step that is still running.
        steps[stepsRun++](dialog);
        inStep = false;
        // The grace time starts anew when a step returns. With 3000 ms and a last step that
        // returned at tick count 10000, the dialog is ended at the first tick after 13000.
        idleSince = GetTickCount();
        return;
    }
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps to 0. Time spent
    // waiting for a dialog that is not visible never ends anything, since OnTick has returned
    // before this.
    if (GetTickCount() - idleSince > graceMs) {
        timedOut = true;
        EndDialog(dialog, 0);
    }
}

// Resets only the grace time and the idle clock. Steps, stepsRun, boxes and the flags carry over,
// so a second Run of the same driver goes on after the last step run.
void DialogDriver::Run(const std::function<void()>& run, unsigned grace)
{
    graceMs = grace;
    idleSince = GetTickCount();
    DialogDriver* outer = activeDriver;
    activeDriver = this;
    // Without a window the id passed in is ignored; KillTimer needs the one returned here.
    UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, Tick);
    run();
    KillTimer(nullptr, timer);
    activeDriver = outer;
    // A tick posted before KillTimer must not reach a later driver.
    MSG pending;
    // Removed without being dispatched, so no callback runs. The filter takes timer messages of
    // every window of this thread, not just this timer's.
    while (PeekMessageA(&pending, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

TreeItem ReadTreeItem(HWND tree, HTREEITEM handle)
{
    char text[kTextSize] = {};
    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
    item.hItem = handle;
    item.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    TreeItem result;
    result.handle = handle;
    // A handle the control does not accept leaves the defaults: empty text and images of -1.
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        return result;
    // Read through item.pszText because the control may point it at other storage than the buffer
    // given.
    result.text = item.pszText ? item.pszText : "";
    result.image = item.iImage;
    result.selectedImage = item.iSelectedImage;
    result.expanded = (item.state & TVIS_EXPANDED) != 0;
    result.selected = handle == CaretItem(tree);
    result.param = item.lParam;
    return result;
}

// The control ignores from when how asks for the root or the caret item, so callers pass null
// there.
static HTREEITEM NextItem(HWND tree, HTREEITEM from, WPARAM how)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
}

// Walks the siblings from first and recurses into each one's children; a null first, as for a
// leaf, gives an empty list and ends the recursion.
static std::vector<TreeItem> ReadLevel(HWND tree, HTREEITEM first)
{
    std::vector<TreeItem> items;
    for (HTREEITEM handle = first; handle; handle = NextItem(tree, handle, TVGN_NEXT)) {
        TreeItem item = ReadTreeItem(tree, handle);
        item.children = ReadLevel(tree, NextItem(tree, handle, TVGN_CHILD));
        items.push_back(item);
    }
    return items;
}

std::vector<TreeItem> ReadTree(HWND tree)
{
    return ReadLevel(tree, NextItem(tree, nullptr, TVGN_ROOT));
}

HTREEITEM CaretItem(HWND tree)
{
    return NextItem(tree, nullptr, TVGN_CARET);
}

// For {"A", "B"} it looks for A among the top-level items, then for B among A's children. Of
// siblings with equal texts only the first is followed, and an empty path gives null.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string>& texts)
{
    HTREEITEM level = NextItem(tree, nullptr, TVGN_ROOT);
    HTREEITEM found = nullptr;
    for (const std::string& text : texts) {
        found = nullptr;
        for (HTREEITEM handle = level; handle; handle = NextItem(tree, handle, TVGN_NEXT)) {
            if (ReadTreeItem(tree, handle).text == text) {
                found = handle;
                break;
            }
        }
        if (!found)
            return nullptr;
        level = NextItem(tree, found, TVGN_CHILD);
    }
    return found;
}

bool SelectTreeItem(HWND tree, HTREEITEM item)
{
    return SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
}

bool DoubleClickTreeItem(HWND tree, HTREEITEM item)
{
    // The first click of a double-click makes the item the caret item.
    SelectTreeItem(tree, item);
    RECT rect = {};
    // TVM_GETITEMRECT takes the item handle in the rectangle it fills.
    memcpy(&rect, &item, sizeof item);
    // TRUE asks for the rectangle of the text alone, in client coordinates as the mouse messages
    // need; with left 20 and right 60 the click lands at x 40.
    if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)))
        return false;
    LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(tree, WM_LBUTTONUP, 0, at);
    return true;
}

// Reaches only the dialog's handler: the control itself sees no click, so its caret and expansion
// stay unless the handler changes them.
void NotifyDoubleClick(HWND dialog, int treeId)
{
    NMHDR header = {};
    header.hwndFrom = GetDlgItem(dialog, treeId);
    header.idFrom = treeId;
    header.code = NM_DBLCLK;
    SendMessageA(dialog, WM_NOTIFY, treeId, reinterpret_cast<LPARAM>(&header));
}

// If the handler opens a message box, this call does not return until the box is closed, which the
// driver's ticks do meanwhile.
void ClickButton(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void PostKey(HWND dialog, WPARAM key)
{
    HWND focus = GetFocus();
    // Focus outside the dialog is not used; the key then goes to the dialog window itself.
    HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    UINT scan = MapVirtualKeyA(static_cast<UINT>(key), 0);
    PostMessageA(target, WM_KEYDOWN, key, MAKELPARAM(1, scan));
    // The high word holds the scan code and the flags for a key that was down and is now released.
    // For Enter, scan code 0x1C, the pair is 0x001C0001 and 0xC01C0001.
    PostMessageA(target, WM_KEYUP, key, MAKELPARAM(1, scan | KF_UP | KF_REPEAT));
}

}  // namespace support
