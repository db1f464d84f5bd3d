// A program over the template processor's rule engine that includes a control of the widgets' framework.
// Without MORV_PLANT it uses the processor's core, which the rule engine builds on.
#ifdef MORV_PLANT
#include "ui/controls/Edits.h"
#endif
#include "templateproc/core/base/FileNamesX.h"

int main()
{
#ifdef MORV_PLANT
    TNumericEdit edit(nullptr);
#endif
    return InsertBeforeExt(QStringLiteral("a.txt"), QStringLiteral("b")).isEmpty() ? 1 : 0;
}
