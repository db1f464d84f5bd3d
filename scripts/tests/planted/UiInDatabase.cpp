// A program over the result database at run time that uses a unit of the widgets' framework. Without
// MORV_PLANT it uses the widget-free part of the framework, which its floor uses.
#ifdef MORV_PLANT
#include "ui/mvc/MVC.TreePath.h"
#endif
#include "uicore/mvc/MVC.Types.h"

int main()
{
#ifdef MORV_PLANT
    TSelPath path;
    path.SetItem(1, 2);
#endif
    return VarIsEmpty(QVariant()) ? 0 : 1;
}
