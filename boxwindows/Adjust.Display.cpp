/*
 * Shows one measured value on a panel and decides when it has settled. Values arrive through Enter
 * from the device, through SetWert from the edit field or through SetMessungDirect; Update lets
 * the settling time run on between them. These paths end in Refresh, which redraws the panel and
 * calls OnUpdate. Complete stores the last accepted value, and IsNext compares the current one
 * with it. The distance variant treats a resting value of zero as steady at once.
 */
#include "boxwindows/Adjust.Display.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/NumberFormat.h"
#include "measurement/Rule.Types.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include <cmath>
#include <limits>

namespace {
constexpr qint64 OfflineDelay = 2400;

// The panel colours of a steady and of an unsteady value, from the button face.
QColor FaceColor(const QWidget &widget, bool light)
{
    const QColor face = widget.palette().color(QPalette::Button);
    return light ? face.lighter(110) : face.darker(112);
}
} // namespace

qint64 TMesswert::Now()
{
    // One clock for all values, started at the first call. It is steady, so changing the system
    // time cannot disturb the settling times.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

TMesswert::TMesswert(QLabel &panel, TMess mess, QLineEdit *edit, QLabel &label, const TStability &stability)
    : FPanel(panel), FLabel(label), FEdit(edit), FTitel(label.text()), FMess(mess), FStability(stability),
      FZuletzt(-std::numeric_limits<double>::infinity())
{
    FPanel.setAutoFillBackground(true);
    FPanel.setAlignment(Qt::AlignCenter);
    if (FEdit) {
        FEdit->hide();
        FEdit->setFont(FPanel.font());
        FEdit->setAlignment(Qt::AlignCenter);
        FEdit->setGeometry(FPanel.geometry());
        FEdit->setToolTip(QStringLiteral("Manuelle Eingabe"));
        QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this](const QString &text) {
            // While FSetting is set, a change of the text is not taken as input.
            if (FSetting)
                return;
            bool ok = false;
            // Accepts a decimal comma as well as a point: "12,5" gives 12.5. Text that is no
            // number leaves the last value standing.
            const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                SetWert(value);
        });
    }
    SetRichtlinie(DefaultStandard());
    FOffDelay = Now();
    Refresh();
}

void TMesswert::SetRichtlinie(TRichtlinie value)
{
    FRicht = value;
    QString unit;
    switch (FMess) {
    case mRoh:
        FToleranz = FStability.Roh;
        FMinDelta = 500.0;
        break;
    case mKraft:
        // The product is cut to 16 bits, so TolNewton must stay below 2048. On the same scale of
        // 16 steps, the 80 below stands for 5.
        FToleranz = RawToForce(int16_t(FStability.TolNewton * 16), value);
        FMinDelta = RawToForce(80, value);
        unit = ForceUnitSymbol(value);
        break;
    case mWeg:
        FToleranz = 1;
        FMinDelta = 1;
        unit = DistanceUnitSymbol(value);
        break;
    }
    FLabel.setText(unit.isEmpty() ? FTitel : FTitel + QStringLiteral(" / ") + unit);
}

// Forgets the current value; with all set, also the last accepted one, so that IsNext starts
// afresh. FRuhewert is kept, and TWegwert relies on it.
void TMesswert::Reset(bool all)
{
    FExist = false;
    FStabil = false;
    if (all)
        FZuletzt = -std::numeric_limits<double>::infinity();
    FMesswert = 0;
    FOffDelay = Now();
    Refresh();
}

void TMesswert::Update()
{
    if (FExist) {
        // Once the time is reached it is no longer advanced, so the value stays steady until a new
        // one restarts it.
        if (FStabilzeit < FStability.TimeMs)
            FStabilzeit = Now() - FZeitpunkt;
        FStabil = FStabilzeit >= FStability.TimeMs;
    }
    Refresh();
}

void TMesswert::Enter(const TMeasValue &messung)
{
    FRohwert = messung.Rohwert;
    FMesswert = FMess == mRoh ? messung.Rohwert : messung.Messwert;
    if (std::isnan(FMesswert)) {
        // No number: nothing is shown and nothing settles on it.
        FExist = false;
        FStabil = false;
    } else if (FExist && std::abs(FRuhewert - FMesswert) <= FToleranz) {
        if (FStabilzeit < FStability.TimeMs)
            FStabilzeit = Now() - FZeitpunkt;
        FStabil = FStabilzeit >= FStability.TimeMs;
    } else {
        FExist = true;
        FRuhewert = FMesswert;
        FZeitpunkt = Now();
        FStabilzeit = 0;
        FStabil = false;
    }
    Refresh();
}

// Restarts the settling time even when the same value is entered again.
void TMesswert::SetWert(double value)
{
    FExist = true;
    FMesswert = value;
    FRuhewert = value;
    FZeitpunkt = Now();
    FStabilzeit = 0;
    FStabil = false;
    Refresh();
}

// Skips the settling time: a value that exists counts as steady at once. The resting value is left
// alone.
void TMesswert::SetMessungDirect(bool exist, double value)
{
    FExist = exist && !std::isnan(value);
    if (FExist)
        FMesswert = value;
    FStabil = FExist;
    Refresh();
}

void TMesswert::Complete(double value)
{
    // Without a number, the resting value is taken as the accepted one.
    FZuletzt = std::isnan(value) ? FRuhewert : value;
}

bool TMesswert::IsNext() const
{
    // The step must be exceeded, not just reached: for a distance with a step of 1, after 5 the
    // value 6 is refused and 6.1 passes. The debug flag waives the step but still needs a value.
    return FExist && (FMesswert > FZuletzt + FMinDelta || HasDebugFlag(debugKeinMindestabstand));
}

bool TMesswert::IsManual(bool online)
{
    if (!FEdit)
        return false;
    if (online) {
        FOffDelay = Now();
        FEdit->hide();
        FPanel.show();
        return false;
    }
    if (Now() - FOffDelay > OfflineDelay) {
        Update();
        return false;
    }
    // A hidden panel means the edit field is already in place, so true is returned only by the
    // call that makes the switch.
    if (FPanel.isHidden())
        return false;
    FEdit->setGeometry(FPanel.geometry());
    FPanel.hide();
    FEdit->show();
    return true;
}

void TMesswert::Focus()
{
    if (FEdit && FEdit->isVisible())
        FEdit->setFocus();
}

void TMesswert::Refresh()
{
    QString text;
    if (FExist)
        text = FMess == mRoh ? FloatToStrPrec(5, 0, FMesswert) : FloatToStrPrec(4, 1, FMesswert);
    FPanel.setText(text);
    QPalette palette = FPanel.palette();
    palette.setColor(QPalette::Window, FaceColor(FPanel, FExist && FStabil));
    FPanel.setPalette(palette);
    // Called on each refresh, changed or not, so a handler that calls Update or Enter on the same
    // value would recurse.
    if (OnUpdate)
        OnUpdate();
}

void TWegwert::Update()
{
    // Zero is the rest position: it exists and is steady without waiting for the settling time.
    if (FRuhewert == 0) {
        FExist = true;
        FStabil = true;
        Refresh();
        return;
    }
    TMesswert::Update();
}

void TWegwert::Reset(bool all)
{
    // At rest the value stays on display, and the last accepted value is kept whatever all says.
    if (FRuhewert == 0)
        Update();
    else
        TMesswert::Reset(all);
}
