// browseInitDialog: fills the tree with the workspace's pages, in workspace order, and
// the databases of each page sorted by title, and selects the first database.
#include <windows.h>
#include <commctrl.h>

#include "browsestate.h"
#include "corvane/client/desktop.h"
#include "corvane/client/workspace_layout.h"
#include "corvane/foundation/services.h"
#include "corvane/resources/resource.h"
#include "desktoppage.h"
#include "listview.h"

namespace {

// The key state's high bit: the key is down.
const SHORT kKeyDown = static_cast<SHORT>(0x8000);

// The item stores no title, only the node's address: the tree asks for the text through
// TVN_GETDISPINFOA. The node must therefore outlive the dialog. Null when the insertion fails.
HTREEITEM InsertNode(HWND tree, HTREEITEM parent, desktopnode* node, int image)
{
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// A database's image: its own icon while Ctrl is held, else bitmap 902. The icon is
// tested first: a node seldom has one, and asking for the key state is a round trip to
// the window system for every database.
int DatabaseImage(HIMAGELIST images, desktopnode* node)
{
    HICON icon = node->GetIcon();
    if (icon && (GetKeyState(VK_CONTROL) & kKeyDown)) {
        int index = ImageList_AddIcon(images, icon);
        if (index >= 0)
            return index;
    }
    return browseState.images[IMAGE_DATABASE];
}

}  // namespace

int browseInitDialog(HWND dialog, listview* browse)
{
    // Recorded ahead of the early returns, since browseCommand and browseLocationError reach the
    // listview only through this field.
    browseState.current = browse;
    servicesPositionDialog(dialog);
    HWND tree = GetDlgItem(dialog, IDC_BROWSE_TREE);
    if (!tree)
        return 0;
    SetFocus(tree);
    desktop* workspace = nullptr;
    res* resources = nullptr;
    if (!browse || !browse->listviewGetDesktop(&workspace) || !browse->listviewGetRes(&resources))
        return 0;
    // A failed read leaves the dialog open with an empty tree, where OK finds no node and just
    // closes it.
    if (!workspace->desktopRead())
        return 0;
    browseLoadBitmaps(resources);
    // Must come before the first InsertNode, because it fills browseState.images with the indices
    // the items use.
    HIMAGELIST images = browseCreateImages(tree);
    if (!images)
        return 0;

    int selected = 0;
    for (int slot = 0; slot < DESKTOP_MAX_PAGES; ++slot) {
        desktoppage* page = workspace->desktopGetPage(slot);
        nodelist* databases = workspace->desktopGetPageDatabases(slot);
        // A page without databases gets no item: with no children, Accept would take it for a
        // database.
        if (!page || !databases || databases->Count() == 0)
            continue;
        HTREEITEM pageItem = InsertNode(tree, TVI_ROOT, &page->node, browseState.images[IMAGE_PAGE_CLOSED]);
        if (!pageItem)
            continue;
        for (desktopnode* node = databases->First(); node; node = databases->Next())
            InsertNode(tree, pageItem, node, DatabaseImage(images, node));
        // Sorting compares the titles, which the tree fetches through browseNotify while this call
        // runs.
        SendMessageA(tree, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(pageItem));
        if (!selected) {
            HTREEITEM first = reinterpret_cast<HTREEITEM>(
                SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(pageItem)));
            // Selecting a child of a collapsed page makes the tree expand that page, which also
            // switches it to the open image.
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
            selected = 1;
        }
    }
    // As the answer to WM_INITDIALOG, 1 lets the system set the default focus, while 0 leaves it
    // where SetFocus put it.
    return selected;
}
