// Each top-level dialog created on this thread gets a timer; when it fires, the modal
// loop is running and WM_INITDIALOG is done, so the window shows what the user would see.
// Message boxes of the libraries are answered before any window is made: their imports
// of MessageBoxA and MessageBoxW are pointed at PrintedMessageBoxA and PrintedMessageBoxW,
// which work where no window can be made.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "unattended.h"
#include "host/console.h"
#include "host/hostlimits.h"
#include "host/registrykey.h"
#include "host/text.h"
#include "importpatch.h"

namespace host {

namespace {

// Unattended mode: how soon a dialog or message box is answered, and how long the
// browse dialog may stay open after OK before it is cancelled.
constexpr unsigned kAnswerDelayMs = 20;
constexpr unsigned kRefusedOkDelayMs = 300;
// Where Wine's graphics driver is chosen; with the null one no window is seen.
constexpr const wchar_t* kWineDriversKey = L"Software\\Wine\\Drivers";
constexpr const wchar_t* kWineGraphicsValue = L"Graphics";
constexpr const wchar_t* kWineNullDriver = L"null";
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

constexpr UINT_PTR kAnswerTimer = 0x5348;  // any id of our own
const char kDialogClass[] = "#32770";
constexpr int kTextSize = 1024;

// The browse dialog that OK was sent to; a second tick on it means OK was refused.
HWND g_okSent = nullptr;
// True while OK runs on the browse dialog (a message box may open inside it).
bool g_inOk = false;

void Say(const std::wstring& text) { Print(Stream::Err, L"unattended: " + text + L"\n"); }
void Say(const std::string& ansi) { Say(AnsiToWide(ansi)); }

std::string WindowText(HWND window)
{
    char text[kTextSize] = {};
    GetWindowTextA(window, text, kTextSize);
    return text;
}

std::wstring WideWindowText(HWND window)
{
    wchar_t text[kTextSize] = {};
    GetWindowTextW(window, text, kTextSize);
    return text;
}

std::string ItemText(HWND tree, HTREEITEM item)
{
    char text[kTextSize] = {};
    TVITEMA data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = kTextSize;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    text[kTextSize - 1] = '\0';
    return text;
}

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM how)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// The tree as the user would see it, pages with their databases, the selection marked.
void DescribeBrowse(HWND dialog, HWND tree)
{
    HTREEITEM caret = Next(tree, nullptr, TVGN_CARET);
    std::string lines = "the browse dialog \"" + WindowText(dialog) + "\" shows:";
    HTREEITEM page = Next(tree, nullptr, TVGN_ROOT);
    if (!page)
        lines += " an empty tree";
    for (; page; page = Next(tree, page, TVGN_NEXT)) {
        lines += "\n  " + ItemText(tree, page);
        for (HTREEITEM item = Next(tree, page, TVGN_CHILD); item; item = Next(tree, item, TVGN_NEXT))
            lines += "\n    " + ItemText(tree, item) + (item == caret ? "   <- selected" : "");
    }
    Say(lines);
    Say(caret ? "pressing OK on \"" + ItemText(tree, caret) + "\"" : "pressing OK");
}

// A message box's buttons, in the order one is chosen to close it.
const struct {
    int id;
    const char* name;
} kButtons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDYES, "Yes"}, {IDNO, "No"},
                {IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};

// "message box "CAPTION":" and the text's lines, each indented.
std::wstring DescribeMessageBox(const std::wstring& caption, const std::wstring& message)
{
    std::wstring lines = L"message box \"" + caption + L"\":";
    for (size_t start = 0; start <= message.size();) {
        size_t end = message.find(L'\n', start);
        std::wstring line = message.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!line.empty())
            lines += L"\n  " + line;
        start = end == std::wstring::npos ? message.size() + 1 : end + 1;
    }
    return lines;
}

void AnswerMessageBox(HWND box, HWND text)
{
    KillTimer(box, kAnswerTimer);
    Say(DescribeMessageBox(WideWindowText(box), WideWindowText(text)));
    for (const auto& button : kButtons) {
        if (GetDlgItem(box, button.id)) {
            Say(std::string("pressing ") + button.name);
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(button.id, BN_CLICKED), 0);
            return;
        }
    }
    Say("closing it");
    PostMessageA(box, WM_CLOSE, 0, 0);
}

// The buttons of each message box type, the one chosen first as in kButtons.
const struct {
    UINT type;
    int button;
} kTypeButtons[] = {{MB_OK, IDOK},          {MB_OKCANCEL, IDOK},       {MB_ABORTRETRYIGNORE, IDABORT},
                    {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDYES},     {MB_RETRYCANCEL, IDCANCEL},
                    {MB_CANCELTRYCONTINUE, IDCANCEL}};

// A null caption reads "Error", as the system's own box has it.
int PrintedMessageBox(const std::wstring& caption, const std::wstring& text, UINT type)
{
    Say(DescribeMessageBox(caption, text));
    int chosen = IDOK;
    for (const auto& entry : kTypeButtons)
        if ((type & MB_TYPEMASK) == entry.type)
            chosen = entry.button;
    for (const auto& button : kButtons)
        if (button.id == chosen)
            Say(std::string("pressing ") + button.name);
    return chosen;
}

int WINAPI PrintedMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    return PrintedMessageBox(caption ? AnsiToWide(caption) : L"Error", text ? AnsiToWide(text) : L"", type);
}

int WINAPI PrintedMessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return PrintedMessageBox(caption ? caption : L"Error", text ? text : L"", type);
}

void CALLBACK Answer(HWND window, UINT, UINT_PTR, DWORD);

void AnswerBrowse(HWND dialog, HWND tree)
{
    if (g_inOk)
        return;
    if (g_okSent == dialog) {
        KillTimer(dialog, kAnswerTimer);
        Say("the browse dialog stayed open after OK; pressing Cancel");
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    DescribeBrowse(dialog, tree);
    g_okSent = dialog;
    SetTimer(dialog, kAnswerTimer, kRefusedOkDelayMs, Answer);
    g_inOk = true;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    g_inOk = false;
}

void CALLBACK Answer(HWND window, UINT, UINT_PTR, DWORD)
{
    if (!IsWindow(window))
        return;
    if (HWND text = GetDlgItem(window, kMessageBoxTextId)) {
        AnswerMessageBox(window, text);
        return;
    }
    if (HWND tree = FindWindowExA(window, nullptr, WC_TREEVIEWA, nullptr)) {
        AnswerBrowse(window, tree);
        return;
    }
    KillTimer(window, kAnswerTimer);
    Say("closing the unexpected dialog \"" + WindowText(window) + "\"");
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        HWND window = reinterpret_cast<HWND>(wParam);
        const CBT_CREATEWNDA* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
        char className[sizeof kDialogClass + 1] = {};
        GetClassNameA(window, className, sizeof className);
        if (!(create->lpcs->style & WS_CHILD) && lstrcmpA(className, kDialogClass) == 0)
            SetTimer(window, kAnswerTimer, kAnswerDelayMs, Answer);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool WindowsCanBeMade()
{
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe)
        return false;
    DestroyWindow(probe);
    return true;
}

bool RunsOnWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

std::wstring WhyNoWindowCanBeMade()
{
    if (!RunsOnWine())
        return L"no window can be made here";
    return L"no window can be made here: Wine found no graphics driver it could use (with no display, "
           L"choose the null one: wine reg add HKCU\\" +
           std::wstring(kWineDriversKey) + L" /v " + kWineGraphicsValue + L" /d " + kWineNullDriver + L" /f)";
}

std::wstring WhyNoOneSeesWindows()
{
    if (!WindowsCanBeMade())
        return RunsOnWine() ? L"Wine found no graphics driver it could use, so no window can be made"
                            : L"no window can be made";
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, &needed) &&
        !(flags.dwFlags & WSF_VISIBLE))
        return L"its window station is not visible";
    // Wine's null driver makes windows that work but are drawn nowhere; Wine reports its
    // window station visible all the same.
    if (!RunsOnWine())
        return std::wstring();
    RegistryKey drivers(HKEY_CURRENT_USER, kWineDriversKey);
    std::wstring driver;
    if (drivers.ReadText(kWineGraphicsValue, &driver) && lstrcmpiW(driver.c_str(), kWineNullDriver) == 0)
        return L"Wine runs it with the null graphics driver";
    return std::wstring();
}

Unattended::Unattended(bool enabled)
{
    if (enabled)
        hook_ = SetWindowsHookExA(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
}

Unattended::~Unattended()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
}

bool Unattended::AnswerMessageBoxesOf(HMODULE module) const
{
    if (!Active())
        return true;
    Redirect ansi = RedirectImport(module, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&PrintedMessageBoxA));
    Redirect wide = RedirectImport(module, "USER32.dll", "MessageBoxW", reinterpret_cast<void*>(&PrintedMessageBoxW));
    return ansi != Redirect::Failed && wide != Redirect::Failed &&
           (ansi == Redirect::Done || wide == Redirect::Done);
}

}  // namespace host
