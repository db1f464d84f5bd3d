// A program over the test series that includes a Qt Widgets header by the path that the Qt root reaches: only
// the link can refuse it. Without MORV_PLANT it uses the widget-free part of the framework, which its floor
// uses.
#ifdef MORV_PLANT
#include <QtWidgets/QLabel>
#endif
#include "uicore/mvc/MVC.Types.h"

int main()
{
#ifdef MORV_PLANT
    QLabel label;
#endif
    return VarIsEmpty(QVariant()) ? 0 : 1;
}
