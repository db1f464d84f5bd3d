/*
 * Lets the user adjust a box with up to five support points of raw value, force and travel. The
 * edits are the only store of the series: TakePoint fills them from the live values, ReadFromBox
 * from the box, and IsSeriesValid, WriteToBox and ExportText read them back. Each change of a
 * point's edit runs UpdateState, which checks the series again and enables the buttons. Edits are
 * found by object name, so these names tie the constructor, the checks and the export together.
 * FHold keeps the stiffness read from the box from being recalculated while its travels are filled
 * in.
 */
#include "boxwindows/Adjust.FormAdj.h"

#include "boxwindows/BoxWindows.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/registry/IniFilesX.h"
#include "measurement/Rule.Types.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {
// The least rise of the raw value from one support point to the next.
constexpr double MinRawStep = 500.0;
// The least rise of the force from one support point to the next, in box digits (5 N).
constexpr std::int16_t MinForceStep = 80;

// Builds the object names by which the edits are found again: "EditRaw" and 3 give "EditRaw3".
QString Name(const char *kind, int n)
{
    return QString::fromLatin1(kind) + QString::number(n);
}

} // namespace

TFormAdjust::TFormAdjust(QWidget *owner, TBoxWindows &windows) : TFormCalAdj(owner, windows)
{
    setWindowTitle(QStringLiteral("Justierung"));
    FInAdjust = true;
    FNextText = QStringLiteral("Nächster Stützpunkt");
    FReadyText = QStringLiteral("Bereit zum Senden an die Box");
    FActionGet = WindowAction(QStringLiteral("ActionGet"), QStringLiteral("&Lesen"),
                              QStringLiteral("Justierungen aus Sensorspeicher lesen"));
    connect(FActionGet, &QAction::triggered, this, [this] { ReadFromBox(); });
    FActionExport = new QAction(QStringLiteral("&Export"), this);
    FActionExport->setObjectName(QStringLiteral("ActionExport"));
    FActionExport->setToolTip(QStringLiteral("In Fertigungsdatenbank exportieren"));
    // Starts hidden and disabled: Init shows it when the plug-in is connected, ValidChanged
    // enables it when the series is complete.
    FActionExport->setEnabled(false);
    FActionExport->setVisible(false);
    connect(FActionExport, &QAction::triggered, this, [this] {
        try {
            ExportToDatabase();
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    });
    FActionSet = WindowAction(QStringLiteral("ActionSet"), QStringLiteral("&Setzen"),
                              QStringLiteral("Justierungen in Sensorspeicher schreiben"));
    // WriteToBox raises on a bad entry. It is caught here, since exceptions must not pass through
    // Qt's signal delivery.
    connect(FActionSet, &QAction::triggered, this, [this] {
        try {
            WriteToBox();
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    });
    auto *columns = new QHBoxLayout;
    Body().addLayout(columns, 1);
    auto *points = new QGridLayout;
    points->setHorizontalSpacing(Scale(8));
    columns->addLayout(points, 3);
    auto *right = new QVBoxLayout;
    columns->addLayout(right, 2);
    points->addWidget(new QLabel(QStringLiteral("Rohwerte"), this), 0, 1);
    points->addWidget(new QLabel(QStringLiteral("Kraftwerte"), this), 0, 2);
    points->addWidget(new QLabel(QStringLiteral("Wegwerte"), this), 0, 3);
    // Row 0 holds the headings, so point n sits in row n, with its label in column 0, the edits in
    // columns 1 to 3 and the button in column 4.
    for (int n = 1; n <= 5; ++n) {
        auto *label = new QLabel(QStringLiteral("Stützpunkt %1").arg(n), this);
        label->setObjectName(Name("LabelRaw", n));
        points->addWidget(label, n, 0);
        int column = 1;
        for (const char *kind : {"EditRaw", "EditForce", "EditPos"}) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(Name(kind, n));
            edit->setAlignment(Qt::AlignRight);
            // textChanged also comes from setText and clear, so values filled in by code are
            // checked just like typed ones.
            connect(edit, &QLineEdit::textChanged, this, [this] { UpdateState(); });
            points->addWidget(edit, n, column++);
        }
        // Only a change of travel recalculates the stiffness, a change of force does not;
        // TakePoint therefore writes the force first.
        connect(&Edit(Name("EditPos", n)), &QLineEdit::textChanged, this, [this] { StiffnessFromTravel(); });
        auto *action = new QAction(QStringLiteral("<  Übernahme %1").arg(n), this);
        action->setObjectName(Name("ActionEnter", n));
        action->setToolTip(QStringLiteral("Aktuelle Messwerte übernehmen"));
        connect(action, &QAction::triggered, this, [this, n] { TakePoint(n); });
        FEnter[std::size_t(n - 1)] = ButtonFor(*action, Name("Enter", n));
        points->addWidget(FEnter[std::size_t(n - 1)], n, 4);
    }
    auto *stiffLabel = new QLabel(QStringLiteral("Steifigkeit"), this);
    auto *stiffness = new QLineEdit(this);
    stiffness->setObjectName(QStringLiteral("EditStiffness"));
    stiffness->setAlignment(Qt::AlignRight);
    FLabelSteif = new QLabel(this);
    FLabelSteif->setObjectName(QStringLiteral("LabelSteif"));
    points->addWidget(stiffLabel, 6, 0);
    points->addWidget(stiffness, 6, 3);
    points->addWidget(FLabelSteif, 6, 4);
    points->setRowStretch(7, 1);

    const TStability stability = Stability();
    // The order is that of MakeValues: box under test, reference, auxiliary. The raw value has no
    // edit because it can only be measured.
    const TDisplaySpec displays[] = {
        {"DisplayRoh", "Rohwert", "Rohwert von der zu justierenden OTR2", nullptr},
        {"DisplayKraft", "Kraftwert", "Kraftwert von der Referenz-OTR2", "EditKraft"},
        {"DisplayWeg", "Wegwert", "Wegwert von der Messuhr", "EditWeg"},
    };
    std::array<TDisplayWidgets, 3> made{};
    for (std::size_t i = 0; i < 3; ++i)
        made[i] = AddDisplay(*right, displays[i], 220);
    right->addStretch(1);
    // The values keep references to panel and caption, so AddDisplay has to run first. The travel
    // is a TWegwert, so that the gauge's start at 0 counts as steady at once.
    MakeValues(std::make_unique<TMesswert>(*made[0].Panel, mRoh, nullptr, *made[0].Caption, stability),
               std::make_unique<TMesswert>(*made[1].Panel, mKraft, made[1].Edit, *made[1].Caption, stability),
               std::make_unique<TWegwert>(*made[2].Panel, mWeg, made[2].Edit, *made[2].Caption, stability));

    Body().addWidget(&StatusPanel());
    auto *buttons = new QHBoxLayout;
    Body().addLayout(buttons);
    buttons->addWidget(ButtonFor(*FActionGet, QStringLiteral("ButtonGet")));
    FButtonSet = ButtonFor(*FActionSet, QStringLiteral("ButtonSet"));
    buttons->addWidget(FButtonSet);
    buttons->addWidget(ButtonFor(*FActionExport, QStringLiteral("ButtonExport")));
    buttons->addWidget(ButtonFor(ActionNew(), QStringLiteral("ButtonNew")));
    buttons->addStretch(1);
    buttons->addWidget(ButtonFor(*ActionOff(), QStringLiteral("ButtonOff")));
    buttons->addWidget(ButtonFor(*ActionClose(), QStringLiteral("ButtonClose")));
}

void TFormAdjust::Init()
{
    TFormCalAdj::Init();
    try {
        // A failing plug-in is reported and leaves the export hidden; the window works on without
        // it.
        FActionExport->setVisible(ConnectProduction() != nullptr);
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
    ApplyRichtlinie(AdjustModel().Richtlinie());
    NewSeries();
}

// Raises instead of returning null, so a mistyped name shows up at its first use.
QWidget &TFormAdjust::Control(const QString &name) const
{
    auto *control = findChild<QWidget *>(name);
    if (!control)
        throw Exception(QStringLiteral("Das Fenster \"Justierung\" hat kein Element %1.").arg(name));
    return *control;
}

QLineEdit &TFormAdjust::Edit(const QString &name) const
{
    auto *edit = qobject_cast<QLineEdit *>(&Control(name));
    if (!edit)
        throw Exception(QStringLiteral("Das Element %1 ist kein Eingabefeld.").arg(name));
    return *edit;
}

// Red is the mark that IsSeriesValid puts on an entry too close to the one before it.
bool TFormAdjust::IsRed(const QLineEdit &edit)
{
    return edit.palette().color(QPalette::Text) == QColor(Qt::red);
}

std::optional<double> TFormAdjust::Number(const QLineEdit &edit)
{
    const QString text = edit.text().trimmed();
    bool ok = false;
    // Accepts comma and point as decimal sign: "12,5" gives 12.5. Empty text, or "1.234,5" with
    // its two separators, gives no number.
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

double TFormAdjust::Checked(const QString &name, double lo, double hi) const
{
    const QLineEdit &edit = Edit(name);
    const std::optional<double> value = Number(edit);
    if (!value || !std::isfinite(*value))
        throw EConvertError(
            QStringLiteral("\"%1\" im Feld %2 ist keine Zahl.").arg(edit.text(), name.mid(4)));
    // Both limits are allowed. mid(4) cuts "Edit" off the name, so the message speaks of field
    // "Raw1".
    if (*value < lo || *value > hi)
        throw ERangeError(QStringLiteral("Der Wert %1 im Feld %2 liegt nicht zwischen %3 und %4.")
                              .arg(edit.text(), name.mid(4), QString::number(lo), QString::number(hi)));
    return *value;
}

// Points 1 to 3 need raw value and force; points 4 and 5 may be empty but not half filled. Travel
// and stiffness do not count. The loops run to the end even after a failure, because they also
// refresh the red marks.
bool TFormAdjust::IsSeriesValid()
{
    bool valid = true;
    std::array<std::optional<double>, 5> raws, forces;
    for (int n = 1; n <= 5; ++n) {
        raws[std::size_t(n - 1)] = Number(Edit(Name("EditRaw", n)));
        forces[std::size_t(n - 1)] = Number(Edit(Name("EditForce", n)));
        const bool both = raws[std::size_t(n - 1)] && forces[std::size_t(n - 1)];
        const bool neither = !raws[std::size_t(n - 1)] && !forces[std::size_t(n - 1)];
        if (n <= 3 ? !both : !(both || neither))
            valid = false;
    }
    // Point 5 needs point 4. Testing the raw values is enough, as a half-filled point has already
    // failed.
    if (raws[4] && !raws[3])
        valid = false;
    // The edits hold forces in the unit of the standard, so the least step is converted into it.
    const double forceStep = RawToForce(MinForceStep, AdjustModel().Richtlinie());
    for (std::size_t i = 1; i < 5; ++i) {
        // Pairs with a missing entry are not compared. Raw values 1000 and 1400 differ by 400,
        // less than 500, so the second is bad; 1500 would do. The negated >= also makes a NaN
        // entry bad, which a plain < would let through.
        const bool rawBad = raws[i - 1] && raws[i] && !(*raws[i] - *raws[i - 1] >= MinRawStep);
        const bool forceBad = forces[i - 1] && forces[i] && !(*forces[i] - *forces[i - 1] >= forceStep);
        valid = valid && !rawBad && !forceBad;
        for (auto [kind, bad] : {std::pair{"EditRaw", rawBad}, std::pair{"EditForce", forceBad}}) {
            QLineEdit &edit = Edit(Name(kind, int(i + 1)));
            // A good entry gets the window's text colour back, so the mark goes away after a
            // correction. Setting the palette does not emit textChanged, so this does not call
            // itself again.
            QPalette palette = edit.palette();
            palette.setColor(QPalette::Text, bad ? QColor(Qt::red) : this->palette().color(QPalette::Text));
            edit.setPalette(palette);
        }
    }
    return valid;
}

void TFormAdjust::EnableActions(bool online, bool canSend)
{
    FActionSet->setEnabled(canSend);
    FActionGet->setEnabled(online);
    ActionOff()->setEnabled(online);
}

void TFormAdjust::StabilChanged(bool stabil, bool wasStabil)
{
    // Runs on every update, not only on a change, so the buttons also follow a change of
    // Has5Points.
    const bool five = AdjustModel().Has5Points();
    for (std::size_t i = 0; i < FEnter.size(); ++i)
        FEnter[i]->setEnabled(stabil && (i < 3 || five));
    // Only on the change to steady; on each tick it would take the focus from a user who is
    // typing.
    if (stabil && !wasStabil)
        FEnter[std::size_t(FPosition)]->setFocus();
}

void TFormAdjust::ValidChanged(bool valid, bool wasValid)
{
    // Needs a complete series only, unlike sending, which also needs the box online.
    FActionExport->setEnabled(valid);
    if (valid && !wasValid)
        FButtonSet->setFocus();
}

void TFormAdjust::TakePoint(int n)
{
    // The texts must be written before PointTaken resets the values. The force goes before the
    // travel, whose change calculates the stiffness from both.
    Edit(Name("EditRaw", n)).setText(QString::number(std::lround(MesswertDUT().Messwert())));
    Edit(Name("EditForce", n)).setText(FloatToStrPrec(5, 1, MesswertRef().Messwert()));
    Edit(Name("EditPos", n)).setText(FloatToStrPrec(5, 2, MesswertAux().Messwert()));
    // NaN tells each display to take its own steady value as the last one taken, from which IsNext
    // measures the next rise.
    for (TMesswert *value : {&MesswertDUT(), &MesswertRef(), &MesswertAux()})
        value->Complete(std::nan(""));
    // FPosition counts from 0, so taking point 1 sets it to the button of point 2. Without five
    // points, taking point 3 leaves it alone, since button 4 stays disabled.
    if (n < 3 || AdjustModel().Has5Points())
        FPosition = n;
    PointTaken();
}

void TFormAdjust::StiffnessFromTravel()
{
    if (FHold)
        return;
    const auto f1 = Number(Edit(QStringLiteral("EditForce1")));
    const auto f2 = Number(Edit(QStringLiteral("EditForce2")));
    const auto p1 = Number(Edit(QStringLiteral("EditPos1")));
    const auto p2 = Number(Edit(QStringLiteral("EditPos2")));
    // Equal travels would divide by zero. In this and the other cases the old stiffness stays in
    // its edit.
    if (!f1 || !f2 || !p1 || !p2 || *p2 == *p1)
        return;
    FHold = true;
    // Forces 10 and 110 at travels 0 and 2 give 100 / 2 = 50.
    Edit(QStringLiteral("EditStiffness")).setText(FloatToStrPrec(5, 3, std::abs((*f2 - *f1) / (*p2 - *p1))));
    FHold = false;
}

void TFormAdjust::ShowCalib(const TCalib &calib)
{
    const TRichtlinie standard = AdjustModel().Richtlinie();
    for (int n = 1; n <= 5; ++n) {
        // Rows beyond Count are emptied, so that IsSeriesValid takes them as unused points.
        const bool used = n <= calib.Count;
        const std::size_t i = std::size_t(n - 1);
        Edit(Name("EditRaw", n)).setText(used ? QString::number(calib.Raw[i]) : QString());
        Edit(Name("EditForce", n))
            .setText(used ? FloatToStrPrec(5, 1, RawToForce(calib.Force[i], standard)) : QString());
    }
}

void TFormAdjust::ReadFromBox()
{
    const double stiffness = AdjustModel().Stiffness();
    Edit(QStringLiteral("EditStiffness")).setText(FloatToStrPrec(5, 3, stiffness));
    AdjustModel().GetCalib([this, stiffness](const TCalib &calib) {
        ShowCalib(calib);
        // Without the hold, the travels set below would overwrite the stiffness from the box with
        // one calculated from rounded numbers. ShowCalib has to run before, because the forces are
        // read back from the edits in the standard's unit.
        FHold = true;
        const double f1 = Number(Edit(QStringLiteral("EditForce1"))).value_or(0.0);
        Edit(QStringLiteral("EditPos1")).setText(FloatToStrPrec(5, 2, 0.0));
        for (int n : {2, 3}) {
            const double fn = Number(Edit(Name("EditForce", n))).value_or(0.0);
            // Reverses StiffnessFromTravel with point 1 as travel 0: stiffness 50 and forces 10
            // and 110 give 100 / 50 = 2. A stiffness of 0 gives travel 0 instead of a division by
            // zero.
            const double pos = stiffness != 0 ? std::abs(fn - f1) / stiffness : 0.0;
            Edit(Name("EditPos", n)).setText(FloatToStrPrec(5, 2, pos));
        }
        FHold = false;
    });
}

// All entries are checked and converted before Transmit, so a bad one raises while the series is
// still unfinished and nothing has been written.
void TFormAdjust::WriteToBox()
{
    const TRichtlinie standard = AdjustModel().Richtlinie();
    const double stiffness = Checked(QStringLiteral("EditStiffness"), -2000, 2000);
    TCalib calib;
    for (int n = 1; n <= 5; ++n) {
        const QString raw = Name("EditRaw", n);
        const QString force = Name("EditForce", n);
        // The first incomplete row ends the table: with rows 1 to 3 filled and row 4 empty, Count
        // is 3.
        if (Edit(raw).text().trimmed().isEmpty() || Edit(force).text().trimmed().isEmpty())
            break;
        // The limits keep the rounded value within 16 bits.
        calib.Raw[std::size_t(n - 1)] = int16_t(std::lround(Checked(raw, -32767, 32767)));
        calib.Force[std::size_t(n - 1)] = ForceToRaw(standard, Checked(force, -2000, 2000));
        calib.Count = n;
    }
    Transmit();
    AdjustModel().SetStiffness(stiffness);
    AdjustModel().SetCalib(calib);
}

// Also runs when a box connects in the main slot, so entries are lost then. The stiffness is
// cleared last; no travel change can bring it back, as EditForce1 is already empty when the first
// travel is cleared.
void TFormAdjust::NewSeries()
{
    for (int n = 1; n <= 5; ++n)
        for (const char *kind : {"EditRaw", "EditForce", "EditPos"})
            Edit(Name(kind, n)).clear();
    Edit(QStringLiteral("EditStiffness")).clear();
    FPosition = 0;
    TFormCalAdj::NewSeries();
}

// Changes units and tolerances only; numbers already in the edits are not converted. Init and
// SensorConnected therefore start a new series right after it.
void TFormAdjust::ApplyRichtlinie(TRichtlinie value)
{
    TFormCalAdj::ApplyRichtlinie(value);
    FLabelSteif->setText(StiffnessUnitSymbol(value));
    const QString force = ForceUnitSymbol(value);
    const QString travel = DistanceUnitSymbol(value);
    for (int n = 1; n <= 5; ++n) {
        Edit(Name("EditForce", n)).setToolTip(force);
        Edit(Name("EditPos", n)).setToolTip(travel);
    }
}

void TFormAdjust::SetSensor(ISensor &sender)
{
    TFormCalAdj::SetSensor(sender);
    // The travel has no box of its own, so it is always treated as offline and typed in. The
    // result is ignored, which leaves the focus where it is.
    if (sender.GetNum() == snRef)
        MesswertAux().IsManual(false);
}

QString TFormAdjust::ExportText() const
{
    TIniFileX ini(QString(), QStringLiteral("Edit"), true);
    AdjustModel().FillIniFile(ini);
    const QString sensor = QStringLiteral("Sensor");
    // Exports every filled edit whose name starts with "Edit", including the manual entries
    // EditKraft and EditWeg. A new edit named this way joins the export by itself, and renaming
    // one changes its key.
    for (const QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->objectName().startsWith(QLatin1String("Edit")) && !edit->text().isEmpty())
            ini.WriteString(sensor, ini.FilterName(edit->objectName()), edit->text());
    }
    // Must come last, to remove the key whichever step above wrote it.
    ini.DeleteKey(sensor, QStringLiteral("Soll"));
    return ini.Text();
}

void TFormAdjust::ExportToDatabase()
{
    // Does nothing without a connected plug-in. Errors go up to the export action, which shows
    // them.
    if (IBoxPlugIns *plugIns = Production())
        plugIns->SetData(ProductionPlugIn, waAppend, woJustage, ExportText());
}
