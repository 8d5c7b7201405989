// browseNotify: the tree's notifications (ANSI forms): the folder image follows the
// page's expansion, texts come from the nodes, and a double-click acts as OK.
#include <windows.h>
#include <commctrl.h>

#include "browsestate.h"
#include "corvane/foundation/boundedtext.h"
#include "corvane/resources/resource.h"
#include "desktopnode.h"

namespace {

// Runs before the page opens or closes, so the image is chosen from the announced action and not
// from the item's present state. Both image fields are set so that selecting the page does not
// change its picture.
void ShowExpansion(HWND dialog, const NMTREEVIEWA* change)
{
    int image = change->action == TVE_EXPAND ? browseState.images[IMAGE_PAGE_OPEN]
                                             : browseState.images[IMAGE_PAGE_CLOSED];
    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = change->itemNew.hItem;
    item.iImage = image;
    item.iSelectedImage = image;
    SendMessageA(GetDlgItem(dialog, IDC_BROWSE_TREE), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void GiveText(NMTVDISPINFOA* request)
{
    TVITEMA& item = request->item;
    desktopnode* node = reinterpret_cast<desktopnode*>(item.lParam);
    if (!(item.mask & TVIF_TEXT) || !node || !item.pszText || item.cchTextMax <= 0)
        return;
    CopyCutWhole(item.pszText, static_cast<unsigned long>(item.cchTextMax), node->GetTitle());
    // A node's title stays as it is while the dialog is open, so the control may keep
    // it: otherwise its sort asks for both texts again at every comparison.
    item.mask |= TVIF_DI_SETITEM;
}

}  // namespace

int browseNotify(HWND dialog, NMHDR* header)
{
    if (!header)
        return 0;
    switch (header->code) {
    case TVN_ITEMEXPANDINGA:
        ShowExpansion(dialog, reinterpret_cast<NMTREEVIEWA*>(header));
        break;
    case TVN_GETDISPINFOA:
        GiveText(reinterpret_cast<NMTVDISPINFOA*>(header));
        break;
    case NM_DBLCLK:
        browseCommand(dialog, IDOK, nullptr, 0);
        break;
    default:
        break;
    }
    // 0 lets the tree carry on with its own handling, so an announced expansion goes ahead.
    return 0;
}
