/*
 * Builds the limits dialog for four peak forces by opening width, the pulse duration and the
 * energy, on top of a base with two force-axis maxima. The rows are bound to the Bax part of
 * TLimit by accessors, so the shared dialog code moves their values. TFormLimitBaX keeps these
 * rows and only rearranges the force-axis box for a single maximum.
 */
#include "app/limits/LimitFormBaX.h"

#include "ui/controls/Edits.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormBaX", text);
}
} // namespace

TFormLimitBaX2::TFormLimitBaX2(QWidget *parent) : TFormLimit2(parent)
{
    setObjectName(QStringLiteral("FormLimitBaX2"));
    struct TWidth
    {
        const char *name;
        const char *caption;
        const char *hint;
        int y;
        TField field;
    };
    const TWidth widths[] = {
        {"EditF050", "Kraft bei 50 mm", "Spitzenkraft bei Öffnungsweite von 50 mm", 59,
         [](TLimit &l) -> double & { return l.Bax.Fp50; }},
        {"EditF100", "Kraft bei 100 mm", "Spitzenkraft bei Öffnungsweite von 100 bis 200 mm", 86,
         [](TLimit &l) -> double & { return l.Bax.Fp100; }},
        {"EditF300", "Kraft bei 300 mm", "Spitzenkraft bei Öffnungsweite von 300 mm", 113,
         [](TLimit &l) -> double & { return l.Bax.Fp300; }},
        {"EditF500", "Kraft bei 500 mm", "Spitzenkraft bei Öffnungsweite von 500 mm", 140,
         [](TLimit &l) -> double & { return l.Bax.Fp500; }},
    };
    // Captions and hints are translated here, as the table holds plain literals. The limit of 700
    // replaces the 2000 a force edit starts with.
    for (const TWidth &w : widths)
        AddLimit(w.name, Tr(w.caption), w.y, Tr(w.hint), qForce, w.field)->SetMaxValue(700);
    EditTtot = AddLimit("EditTtot", Tr("Im&pulsdauer"), 167, Tr("Maximal zulässige Impulsdauer"), qTime,
                        [](TLimit &l) -> double & { return l.Bax.Tpulse; });
    CheckTp = AddSwitch(EditTtot, "CheckTp", 269, Tr("Maximale Impulsdauer aktivieren"));
    AddLimit("EditEnergy", Tr("&Energie"), 195, Tr("Maximal zulässige Energie"), qEnergy,
             [](TLimit &l) -> double & { return l.Bax.Energy; });
}

TFormLimitBaX::TFormLimitBaX(QWidget *parent) : TFormLimitBaX2(parent)
{
    setObjectName(QStringLiteral("FormLimitBaX"));
    // The controls are hidden rather than removed, so the inherited GetData and SetData still have
    // them to work with.
    LabelFmaxL->hide();
    CheckBoxFmaxL->hide();
    EditFmaxL->hide();
    GroupBoxKraft->setFixedHeight(81);
    LabelFmax->setText(LabelTmax->text());
    LabelFmax->move(16, 24);
    CheckBoxFmax->move(16, 40);
    EditFmax->move(EditFmax->x(), 38);
}
