/*
 * Builds the bus limits, bound to the Kom part of TLimit. TFormLimitKomX makes peak force,
 * effective force and pulse duration for one closing edge; TFormLimitKom turns the two force rows
 * into those of the main edge and adds a second pair for the secondary edge.
 */
#include "app/limits/LimitFormKom.h"

#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormKom", text);
}
} // namespace

TFormLimitKomX::TFormLimitKomX(QWidget *parent) : TFormLimit(parent)
{
    setObjectName(QStringLiteral("FormLimitKomX"));
    EditFpeakH = AddLimit("EditFpeakH", Tr("Spitzenkraft"), 56, Tr("Maximale Spitzenkraft"), qForce,
                          [](TLimit &l) -> double & { return l.Kom.FpeakH; });
    EditFeffH = AddLimit("EditFeffH", Tr("&Effektivkraft"), 80, Tr("Maximale Effektivkraft"), qForce,
                         [](TLimit &l) -> double & { return l.Kom.FeffH; });
    EditTtot = AddLimit("EditTtot", Tr("Im&pulsdauer"), 104, Tr("Maximal zulässige Impulsdauer"), qTime,
                        [](TLimit &l) -> double & { return l.Kom.Ttot; });
}

TFormLimitKom::TFormLimitKom(QWidget *parent) : TFormLimitKomX(parent)
{
    setObjectName(QStringLiteral("FormLimitKom"));
    EditFpeakN =
        AddLimit("EditFpeakN", Tr("Spitzenkraft &NSK"), 80, Tr("Maximale Spitzenkraft an Nebenschließkante"),
                 qForce, [](TLimit &l) -> double & { return l.Kom.FpeakN; });
    EditFeffN = AddLimit("EditFeffN", Tr("Effekti&vkraft NSK"), 128,
                         Tr("Maximale Effektivkraft an Nebenschließkante"), qForce,
                         [](TLimit &l) -> double & { return l.Kom.FeffN; });
    // The inherited captions and hints name no edge, so they are replaced now that there are two.
    EditFpeakH->EditLabel()->SetCaption(Tr("Spitzenkraft &HSK"));
    EditFpeakH->setToolTip(Tr("Maximale Spitzenkraft an Hauptschließkante"));
    EditFeffH->EditLabel()->SetCaption(Tr("&Effektivkraft HSK"));
    EditFeffH->setToolTip(Tr("Maximale Effektivkraft an Hauptschließkante"));
    // The new peak row took y 80 from the inherited effective force, which moves to 104; the
    // duration goes below the last force, to 152.
    MoveRow(EditFeffH, 104);
    MoveRow(EditTtot, 152);
}
