#include "app/main/Meas.Naming.h"

#include "app/main/DDE.Form.h"
#include "foundation/dde/DDE.ServerConv.h"

int TMeasNaming::PlugInInfo(int, TWhatObject)
{
    return 0;
}

QString TMeasNaming::PlugInData(int, TWhatObject)
{
    return QString();
}

void TMeasNaming::PlugInEvent(TPiEvent, int)
{}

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
