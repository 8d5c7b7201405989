// browseCommand: Cancel ends the dialog; OK on a database hands its server and file to
// the browse object, OK on a page keeps the dialog open.
#include <windows.h>
#include <commctrl.h>

#include "browsestate.h"
#include "corvane/resources/resource.h"
#include "desktopnode.h"
#include "listview.h"

namespace {

void Accept(HWND dialog)
{
    HWND tree = GetDlgItem(dialog, IDC_BROWSE_TREE);
    HTREEITEM caret = tree ? reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))
                           : nullptr;
    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_CHILDREN;
    item.hItem = caret;
    if (caret && !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        item.lParam = 0;
    desktopnode* node = reinterpret_cast<desktopnode*>(item.lParam);
    if (!node) {
        EndDialog(dialog, 1);  // an empty tree: nothing to hand over
        return;
    }
    if (item.cChildren) {
        SetFocus(tree);  // a page
        return;
    }
    listview* browse = browseState.current;
    if (browse && browse->listviewPutChoice(node->GetServer(), node->GetFile())) {
        EndDialog(dialog, 1);
        browse->listviewSetHighlight(node->GetTitle());
        return;
    }
    browseLocationError(dialog);
    SetFocus(tree);
}

}  // namespace

void browseCommand(HWND dialog, int id, HWND control, int code)
{
    (void)control;
    (void)code;
    switch (id) {
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    case IDOK:
        Accept(dialog);
        break;
    default:
        break;
    }
}
