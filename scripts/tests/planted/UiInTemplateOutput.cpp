// A program over the template processor's output, which links Qt Widgets through the web engine's view, that
// uses a unit of the widgets' framework, the action recorder's switches, which need nothing the output lacks,
// so only the include view refuses them. Without MORV_PLANT it uses the metafile paint engine of the
// widget-free part of the framework, which the output's row names.
#ifdef MORV_PLANT
#include "ui/mvc/Recorder.Flags.h"
#endif
#include "uicore/emf/EmfPaintEngine.h"

int main()
{
#ifdef MORV_PLANT
    if (RecorderRunning)
        return 2;
#endif
    TEmfPaintDevice device(QSize(10, 10));
    return device.Data().isEmpty() ? 0 : 1;
}
