/*
 * Builds the vehicle limits on the common dialog: a peak force row, to which the pound variant
 * adds the effective force. Both are bound to the None part of TLimit, not to a part of their own.
 */
#include "app/limits/LimitFormKfz.h"

#include "ui/controls/Edits.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormKfz", text);
}
} // namespace

TFormLimitKfz::TFormLimitKfz(QWidget *parent) : TFormLimit(parent)
{
    setObjectName(QStringLiteral("FormLimitKfz"));
    EditFpeak = AddLimit("EditFpeak", Tr("Spitzen&kraft"), 56, Tr("Maximale Spitzenkraft"), qForce,
                         [](TLimit &l) -> double & { return l.None.Fpeak; });
}

TFormLimitApta::TFormLimitApta(QWidget *parent) : TFormLimitKfz(parent)
{
    setObjectName(QStringLiteral("FormLimitApta"));
    EditFeff = AddLimit("EditFeff", Tr("Effektivkraft"), 86, Tr("Maximale Effektivkraft"), qForce,
                        [](TLimit &l) -> double & { return l.None.Feff; });
    MoveRow(EditFpeak, 59);
    // The axis maximum gets one decimal, the trigger and the limits two.
    SetEditUnit(EditFmax, puPoundForce, 1);
    for (TUnitRealEdit *edit : {EditFtrigg, EditFpeak, EditFeff})
        SetEditUnit(edit, puPoundForce, 2);
}
