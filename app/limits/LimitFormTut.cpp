/*
 * Builds the dialogs for the gate and door standards from a common set of rows bound to the Tut
 * part of TLimit. TFormLimitTut creates the rows the variants share; the descendants' constructors
 * then add the medium peak force, the rest force, the overshoot period or a second dynamic time
 * and move inherited rows where room is needed. Row positions thus depend on the whole constructor
 * chain, and a change in a base shifts what its descendants build on. TFormLimitTutX alone
 * overrides GetData and SetData, because its rest force is a combo box.
 */
#include "app/limits/LimitFormTut.h"

#include "foundation/base/NumberFormat.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitFormTut", text);
}
} // namespace

TFormLimitTut::TFormLimitTut(QWidget *parent) : TFormLimit2(parent)
{
    setObjectName(QStringLiteral("FormLimitTut"));
    EditFdyn = AddLimit("EditFdyn", Tr("D&ynamik Schwellw."), 56,
                        Tr("Kraft für den Übergang von dynamischer zu statischer Phase"), qForce,
                        [](TLimit &l) -> double & { return l.Tut.Fdyn; });
    EditFpeakL = AddLimit("EditFpeakL", Tr("Spitzenkraft (klein)"), 80,
                          Tr("Zulässige Spitzenkraft für vertikal bewegte sowie horizontal bewegte Tore bei "
                             "Öffnungsweiten bis 500mm"),
                          qForce, [](TLimit &l) -> double & { return l.Tut.FpeakL; });
    EditFpeakH =
        AddLimit("EditFpeakH", Tr("Spitzenkraft (groß)"), 104,
                 Tr("Zulässige Spitzenkraft für horizontal bewegte Tore bei Öffnungsweiten ab 500mm sowie "
                    "bei ebenen Flächen"),
                 qForce, [](TLimit &l) -> double & { return l.Tut.FpeakH; });
    EditFstat = AddLimit("EditFstat", Tr("Statis&che Kraft"), 128,
                         Tr("Zulässige Effektivkraft während der statischen Phase"), qForce,
                         [](TLimit &l) -> double & { return l.Tut.Fstat; });
    EditTtot = AddLimit("EditTtot", Tr("Gesamt&dauer"), 152, Tr("Maximal zulässige Impulsdauer"), qTime,
                        [](TLimit &l) -> double & { return l.Tut.Ttot; });
    EditTdyn = AddLimit("EditTdyn", Tr("Dynamische &Zeit"), 176, Tr("Zulässige Dauer der dynamischen Phase"),
                        qTime, [](TLimit &l) -> double & { return l.Tut.Tdyn; });
    // Made hidden because the base has no rest-force control. AddFrest reads its text for the
    // caption of the edit, while TFormLimitTutX shows the label itself beside its combo box.
    LabelFrest = new QLabel(Tr("&Restklemmkraft"), ClientArea());
    LabelFrest->setObjectName(QStringLiteral("LabelFrest"));
    LabelFrest->hide();
}

TUnitRealEdit *TFormLimitTut::AddFrest(int y)
{
    return AddLimit("EditFrest", LabelFrest->text(), y,
                    Tr("Zulässige Klemmkraft am Ende der statischen Phase"), qForce,
                    [](TLimit &l) -> double & { return l.Tut.Frest; });
}

TUnitRealEdit *TFormLimitTut::AddFpeakM(int y)
{
    return AddLimit("EditFpeakM", Tr("Spitzenkraft (mittel)"), y,
                    Tr("Zulässige Spitzenkraft bei Öffnungsweiten von 200 bis 500mm"), qForce,
                    [](TLimit &l) -> double & { return l.Tut.FpeakM; });
}

namespace {
// The rows of the standards that split the peak force into three opening widths.
void ThreeWidths(QWidget *fdyn, QWidget *fpeakL, QWidget *fpeakH, QWidget *fstat,
                 const std::function<void(QWidget *, int)> &move)
{
    // Leaves y 104 free between the small and the large peak force, where AddFpeakM puts the
    // medium one. The small width now ends at 200 mm instead of 500, so the hints change too.
    move(fdyn, 56);
    move(fpeakL, 80);
    move(fpeakH, 128);
    move(fstat, 152);
    fdyn->setToolTip(Tr("Schwellwert für den Begin der dynamischen Phase"));
    fpeakL->setToolTip(Tr("Zulässige Spitzenkraft bei Öffnungsweiten bis 200mm"));
    fpeakH->setToolTip(Tr("Zulässige Spitzenkraft bei Öffnungsweiten ab 500mm sowie bei ebenen Flächen"));
    fstat->setToolTip(Tr("Zulässige Kraft während der statischen Phase"));
}
} // namespace

TFormLimitTutF::TFormLimitTutF(QWidget *parent) : TFormLimitTut(parent)
{
    setObjectName(QStringLiteral("FormLimitTutF"));
    AddFpeakM(104);
    AddFrest(176);
    // MoveRow is a protected member, out of reach for the free function, so it is passed in as a
    // lambda.
    ThreeWidths(EditFdyn, EditFpeakL, EditFpeakH, EditFstat, [this](QWidget *w, int y) { MoveRow(w, y); });
    MoveRow(EditTtot, 200);
    MoveRow(EditTdyn, 224);
}

TFormLimitTut2::TFormLimitTut2(QWidget *parent) : TFormLimitTut(parent)
{
    setObjectName(QStringLiteral("FormLimitTut2"));
    EditTper = AddLimit("EditTper", Tr("&Periodendauer"), 224,
                        Tr("Maximale Periodendauer von Überschwinger während der statischen Phase"), qTime,
                        [](TLimit &l) -> double & { return l.Tut.Tper; });
    EditTper->SetMinValue(0.5);
    EditTper->SetMaxValue(2.0);
    EditDaempfung =
        AddLimit("EditDaempfung", Tr("&Dämpfungsfaktor"), 248,
                 Tr("Dämpfungsfaktor mit der die Überschwinger der statischen Phase abnehmen müssen"), qTime,
                 [](TLimit &l) -> double & { return l.Tut.Daempfung; });
    // The factor has no dimension; it is made as a time edit and then loses its unit.
    EditDaempfung->UnitLabel()->SetPhysUnit(pu_Kein);
    EditDaempfung->SetMinValue(1.05);
    EditDaempfung->SetMaxValue(2.0);
    EditDaempfung->hide();
    // Moving both down 24 pixels frees y 152, where TFormLimitTutX places its rest force.
    MoveRow(EditTtot, 176);
    MoveRow(EditTdyn, 200);
}

TFormLimitTutG::TFormLimitTutG(QWidget *parent) : TFormLimitTut2(parent)
{
    setObjectName(QStringLiteral("FormLimitTutG"));
    AddFpeakM(104);
    AddFrest(176);
    ThreeWidths(EditFdyn, EditFpeakL, EditFpeakH, EditFstat, [this](QWidget *w, int y) { MoveRow(w, y); });
    // These four replace the positions set by TFormLimitTut2, each 24 pixels lower, to follow the
    // rest force at 176.
    MoveRow(EditTtot, 200);
    MoveRow(EditTdyn, 224);
    MoveRow(EditTper, 248);
    MoveRow(EditDaempfung, 272);
}

TFormLimitTutX::TFormLimitTutX(QWidget *parent) : TFormLimitTut2(parent)
{
    setObjectName(QStringLiteral("FormLimitTutX"));
    // A combo box is no TUnitRealEdit, so AddLimit cannot make it: geometry, label, unit and data
    // transfer are done by hand, here and in the two overrides.
    EditFrest = new QComboBox(ClientArea());
    EditFrest->setObjectName(QStringLiteral("EditFrest"));
    EditFrest->setEditable(true);
    EditFrest->addItems({QStringLiteral("25"), QStringLiteral("50")});
    EditFrest->setToolTip(Tr("Zulässige Klemmkraft am Ende der statischen Phase"));
    EditFrest->setGeometry(290, 152, 57, 21);
    LabelFrest->setBuddy(EditFrest);
    // The width must be final before the move, since the label is right-aligned to end at x 286:
    // one 80 pixels wide starts at 206.
    LabelFrest->adjustSize();
    LabelFrest->move(290 - 4 - LabelFrest->width(), 155);
    LabelFrest->show();
    UnitLabelFrest = new QLabel(PhysSymbol(pfNone, puNewton), ClientArea());
    UnitLabelFrest->setObjectName(QStringLiteral("UnitLabelFrest"));
    UnitLabelFrest->move(290 + 57 + 3, 155);
}

void TFormLimitTutX::GetData(const TLimit &limit)
{
    TFormLimitTut2::GetData(limit);
    // Sets the text only, so a value missing from the list, such as 30, can be shown too.
    EditFrest->setEditText(FloatToStrPrec(4, 1, limit.Tut.Frest));
}

void TFormLimitTutX::SetData(TLimit &limit)
{
    // Read before the base class writes the limits, to be the fallback when the typed text is no
    // number.
    const double previous = limit.Tut.Frest;
    TFormLimitTut2::SetData(limit);
    limit.Tut.Frest = TextToFloatDef(EditFrest->currentText(), previous);
}

TFormLimitTutH::TFormLimitTutH(QWidget *parent) : TFormLimitTut(parent)
{
    setObjectName(QStringLiteral("FormLimitTutH"));
    AddFrest(152);
    AddLimit("EditTdyn2", Tr("Dynamische Zeit &2"), 224, Tr("2-te zulässige Dauer der dynamischen Phase"),
             qTime, [](TLimit &l) -> double & { return l.Tut.Tdyn2; });
    MoveRow(EditTtot, 176);
    MoveRow(EditTdyn, 200);
}

TFormLimitTutA::TFormLimitTutA(QWidget *parent) : TFormLimitTut(parent)
{
    setObjectName(QStringLiteral("FormLimitTutA"));
    // The last base row is at 176, so nothing has to move.
    AddFrest(200);
}
