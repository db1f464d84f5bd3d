#include "uicore/mvc/MVC.TreePath.h"

#include "uicore/mvc/MVC.Types.h"

#include <QCoreApplication>

void TSelPath::SetItem(int typeID, int dataID)
{
    // Overwriting would silently select another record of that type; a path names each type once.
    if (FSelection.contains(typeID))
        throw EMvcError(
            QCoreApplication::translate("MVC.TreePath", "Der Auswahlpfad enthält den Knotentyp %1 bereits.")
                .arg(typeID));
    FSelection.insert(typeID, dataID);
}

bool TSelPath::HasItem(int typeID) const
{
    return FSelection.contains(typeID);
}

bool TSelPath::IsItem(int typeID, int dataID) const
{
    const auto found = FSelection.constFind(typeID);
    return found != FSelection.constEnd() && *found == dataID;
}
