// A program over the database access that includes a Qt Widgets header by its short name. Without
// MORV_PLANT it uses the widget-free framework below the widgets, which its floor may use.
#ifdef MORV_PLANT
#include <QWidget>
#endif
#include "uicore/mvc/MVC.Types.h"

int main()
{
#ifdef MORV_PLANT
    QWidget widget;
#endif
    return VarIsEmpty(QVariant()) ? 0 : 1;
}
