/*
 * Builds two rail dialogs from rows bound to the Bahn part of TLimit. TFormLimitBahn makes the
 * rows for peak force, first closing and all closings; TFormLimitDB adds closings two to six and
 * then rearranges the inherited rows around them. Since the base constructor runs first, the
 * derived one can rely on those edits and replace their captions and positions.
 */
#include "app/limits/LimitFormBahn.h"

#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormBahn", text);
}
} // namespace

TFormLimitBahn::TFormLimitBahn(QWidget *parent) : TFormLimit(parent)
{
    setObjectName(QStringLiteral("FormLimitBahn"));
    EditFpeak = AddLimit("EditFpeak", Tr("Spitzen&kraft"), 56, Tr("Maximale Spitzenkraft"), qForce,
                         [](TLimit &l) -> double & { return l.Bahn.Fpeak; });
    EditFeff1 = AddLimit("EditFeff1", Tr("Effektivkraft Fe"), 80,
                         Tr("Maximale Effektivkraft beim ersten Schließvorgang"), qForce,
                         [](TLimit &l) -> double & { return l.Bahn.Feff1; });
    EditFeffA = AddLimit("EditFeffA", Tr("Effektivkraft FE"), 104,
                         Tr("Maximale Effektivkraft bei allen Schließvorgängen"), qForce,
                         [](TLimit &l) -> double & { return l.Bahn.FeffA; });
}

TFormLimitDB::TFormLimitDB(QWidget *parent) : TFormLimitBahn(parent)
{
    setObjectName(QStringLiteral("FormLimitDB"));
    struct TClosing
    {
        const char *name;
        const char *caption;
        const char *hint;
        int y;
        TField field;
    };
    // Closings two to six sit 25 pixels apart, from 106 to 206; the first and the overall value
    // come from the base class.
    const TClosing closings[] = {
        {"EditFeff2", "Effektivkraft Fe 2", "Maximale Effektivkraft beim zweiten Schließvorgang", 106,
         [](TLimit &l) -> double & { return l.Bahn.Feff2; }},
        {"EditFeff3", "Effektivkraft Fe 3", "Maximale Effektivkraft beim dritten Schließvorgang", 131,
         [](TLimit &l) -> double & { return l.Bahn.Feff3; }},
        {"EditFeff4", "Effektivkraft Fe 4", "Maximale Effektivkraft beim vierten Schließvorgang", 156,
         [](TLimit &l) -> double & { return l.Bahn.Feff4; }},
        {"EditFeff5", "Effektivkraft Fe 5", "Maximale Effektivkraft beim fünften Schließvorgang", 181,
         [](TLimit &l) -> double & { return l.Bahn.Feff5; }},
        {"EditFeff6", "Effektivkraft Fe 6", "Maximale Effektivkraft beim sechsten Schließvorgang", 206,
         [](TLimit &l) -> double & { return l.Bahn.Feff6; }},
    };
    for (const TClosing &c : closings)
        AddLimit(c.name, Tr(c.caption), c.y, Tr(c.hint), qForce, c.field);
    EditFeff1->EditLabel()->SetCaption(Tr("Effektivkraft Fe 1"));
    // The base rows at 80 and 104 would break the 25-pixel grid, and the one at 104 would overlap
    // closing two at 106. After the moves the order is trigger 31, peak 56, closings 81 to 206,
    // overall 231.
    MoveRow(EditFeff1, 81);
    MoveRow(EditFeffA, 231);
    MoveRow(EditFtrigg, 31);
}
