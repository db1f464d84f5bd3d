// A program over the result database at run time that uses a unit of the widgets' framework, the action
// recorder's switches, which need nothing the database lacks, so only the include view refuses them. Without
// MORV_PLANT it uses the widget-free part of the framework, which its floor uses.
#ifdef MORV_PLANT
#include "ui/mvc/Recorder.Flags.h"
#endif
#include "uicore/mvc/MVC.Types.h"

int main()
{
#ifdef MORV_PLANT
    if (RecorderRunning)
        return 2;
#endif
    return VarIsEmpty(QVariant()) ? 0 : 1;
}
