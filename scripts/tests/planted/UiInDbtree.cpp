// A program over the database tree that puts a tree on the widgets' tree view, as only the windows above it
// may. Without MORV_PLANT it uses a selection path of the trees' model, which lies below the widgets.
#ifdef MORV_PLANT
#include "ui/mvc/MVC.TreeView.h"
#endif
#include "uicore/mvc/MVC.TreePath.h"

int main()
{
#ifdef MORV_PLANT
    QTreeView view;
#endif
    TSelPath path;
    path.SetItem(1, 2);
    return path.IsItem(1, 2) ? 0 : 1;
}
