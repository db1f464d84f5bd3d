// A program over the template processor's core that uses the floor above it, the rule engine. Without
// MORV_PLANT it uses the core itself.
#ifdef MORV_PLANT
#include "templateproc/rules/Zep.Shell.h"
#endif
#include "templateproc/core/base/FileNamesX.h"

int main()
{
#ifdef MORV_PLANT
    ExePathFile(QStringLiteral("a"));
#endif
    return InsertBeforeExt(QStringLiteral("a.txt"), QStringLiteral("b")).isEmpty() ? 1 : 0;
}
