/*
 * Supplies names for a measurement from plug-ins or from DDE items that clients have filled.
 * Either source may be absent, and the methods then return nothing or do nothing.
 */
#include "app/main/Meas.Naming.h"

#include "app/main/DDE.Form.h"
#include "foundation/dde/DDE.ServerConv.h"

std::optional<TPlugInNames> TMeasNaming::PlugInNames()
{
    if (!FPlugIns)
        return std::nullopt;
    // Plug-in 1 goes before 2: the first with a positive woAnzahl supplies all six names, without
    // mixing.
    for (const int id : {1, 2}) {
        if (FPlugIns->GetInfo(id, woAnzahl) <= 0)
            continue;
        return TPlugInNames{FPlugIns->GetData(id, woKunde),  FPlugIns->GetData(id, woObjekt),
                            FPlugIns->GetData(id, woSystem), FPlugIns->GetData(id, woBemerk),
                            FPlugIns->GetData(id, woIdent),  FPlugIns->GetData(id, woSerie)};
    }
    return std::nullopt;
}

void TMeasNaming::UploadStored()
{
    if (FPlugIns)
        FPlugIns->HandleEvent(piUpload, 0);
}

QString TMeasNaming::TakeDdeItem(const QString &item)
{
    TDdeServerItem *found = FFormDDE ? FFormDDE->System().FindItem(item) : nullptr;
    if (!found)
        return QString();
    const QString text = found->Text();
    // Taking empties the item, so the same text is not used twice.
    if (!text.isEmpty())
        found->SetText(QString());
    return text;
}
