/*
 * Adds energy and static force rows to the common limits dialog, each bound to its TLimit field
 * through an accessor that returns a reference. The pound variant reuses these rows and changes
 * only units.
 */
#include "app/limits/LimitFormAufz.h"

#include "ui/controls/Edits.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormAufz", text);
}
} // namespace

TFormLimitAufz::TFormLimitAufz(QWidget *parent) : TFormLimit(parent)
{
    setObjectName(QStringLiteral("FormLimitAufz"));
    EditEnergy = AddLimit("EditEnergy", Tr("&Energie"), 56, Tr("Maximal zulässige Energie"), qEnergy,
                          [](TLimit &l) -> double & { return l.Aufz.Energy; });
    EditFstat =
        AddLimit("EditFstat", Tr("Statische &Kraft"), 80, Tr("Zulässige Klemmkraft am Ende der Bewegung"),
                 qForce, [](TLimit &l) -> double & { return l.Aufz.Fstat; });
}

TFormLimitAuf3::TFormLimitAuf3(QWidget *parent) : TFormLimitAufz(parent)
{
    setObjectName(QStringLiteral("FormLimitAuf3"));
    // The base constructors have already made these edits; only the energy needs a different unit,
    // foot-pounds.
    for (TUnitRealEdit *edit : {EditFmax, EditFtrigg, EditFstat})
        SetEditUnit(edit, puPoundForce, 1);
    SetEditUnit(EditEnergy, puFootPounds, 1);
}
