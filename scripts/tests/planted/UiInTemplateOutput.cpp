// A program over the template processor's output, which links Qt Widgets through the web engine's view, that
// uses a unit of the widgets' framework. Without MORV_PLANT it uses the widget-free part of the framework.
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
