/*
 * Builds the limits for a measurement without a standard: two pairs of peak and effective force
 * and the pulse duration. A table describes the rows, and one loop creates for each the edit first
 * and then the check box that switches it, since AddSwitch needs the edit. The values live in the
 * None part of TLimit.
 */
#include "app/limits/LimitFormKein.h"

#include "ui/controls/Edits.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormKein", text);
}
} // namespace

TFormLimitKein::TFormLimitKein(QWidget *parent) : TFormLimit2(parent)
{
    setObjectName(QStringLiteral("FormLimitKein"));
    const QString peakHint = Tr("Maximale Spitzenkraft aktivieren");
    const QString effHint = Tr("Maximale Effektivkraft aktivieren");
    struct TOptional
    {
        const char *edit;
        const char *check;
        QString caption;
        int y;
        QString hint;
        QString checkHint;
        TQuantity quantity;
        TField field;
    };
    const TOptional rows[] = {
        {"EditFpeak", "CheckFPeak", Tr("Spitzen&kraft (klein)"), 56, Tr("Maximale Spitzenkraft (klein)"),
         peakHint, qForce, [](TLimit &l) -> double & { return l.None.Fpeak; }},
        {"EditFeff", "CheckFeff", Tr("&Effektivkraft (klein)"), 80, Tr("Maximale Effektivkraft (klein)"),
         effHint, qForce, [](TLimit &l) -> double & { return l.None.Feff; }},
        {"EditFpeak2", "CheckFPeak2", Tr("Spitzenkraft (groß)"), 104, Tr("Maximale Spitzenkraft (groß)"),
         peakHint, qForce, [](TLimit &l) -> double & { return l.None.Fpeak2; }},
        {"EditFeff2", "CheckFeff2", Tr("Effektivkraft (groß)"), 128, Tr("Maximale Effektivkraft (groß)"),
         effHint, qForce, [](TLimit &l) -> double & { return l.None.Feff2; }},
        {"EditTtot", "CheckTp", Tr("Im&pulsdauer"), 152, Tr("Maximal zulässige Impulsdauer"),
         Tr("Maximale Impulsdauer aktivieren"), qTime, [](TLimit &l) -> double & { return l.None.Ttot; }},
    };
    for (const TOptional &row : rows) {
        TUnitRealEdit *edit = AddLimit(row.edit, row.caption, row.y, row.hint, row.quantity, row.field);
        // AddLimit places the edit at x 290 with width 57. Starting at 312 with width 44 instead
        // leaves 19 pixels from x 293 for the check box, so both fit in one row.
        edit->setGeometry(312, row.y, 44, edit->height());
        AddSwitch(edit, row.check, 293, row.checkHint);
    }
}
