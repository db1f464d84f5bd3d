#include "app/main/Meas.Naming.h"

#include "app/main/DDE.Form.h"
#include "foundation/dde/DDE.ServerConv.h"

int TMeasNaming::PlugInInfo(int id, TWhatObject what)
{
    return FPlugIns ? FPlugIns->GetInfo(id, what) : 0;
}

QString TMeasNaming::PlugInData(int id, TWhatObject what)
{
    return FPlugIns ? FPlugIns->GetData(id, what) : QString();
}

void TMeasNaming::PlugInEvent(TPiEvent event, int info)
{
    if (FPlugIns)
        FPlugIns->HandleEvent(event, info);
}

QString TMeasNaming::TakeDdeItem(const QString &item)
{
    const TFormDDE *form = TFormDDE::Instance();
    TDdeServerItem *found = form ? form->System().FindItem(item) : nullptr;
    if (!found)
        return QString();
    const QString text = found->Text();
    if (!text.isEmpty())
        found->SetText(QString());
    return text;
}
