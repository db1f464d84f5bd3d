/*
 * Runs a measurement series on a clock: each tick UpdateState reads the three displayed values and
 * the model, picks one state, repaints the status panel if it changed and reports to the subclass
 * through EnableActions, StabilChanged and ValidChanged. NewSeries and PointTaken reset the
 * displays and evaluate at once instead of waiting for the tick. The subclass constructor must set
 * FInAdjust and call MakeValues before Init, which hands two of the displays to the model as
 * handlers and starts the clock.
 */
#include "boxwindows/Adjust.Form.h"

#include "app/options/Unit_Options.h"
#include "boxwindows/BoxWindows.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {
// How long the state shows that a point was taken.
constexpr qint64 DoneMs = 750;
constexpr int UpdateMs = 100;

struct TStateLook
{
    QColor Font;
    QColor Panel;
};

// csNull, csOffline and csAbort fall to the default. Shades taken from the button colour follow
// the widget's palette.
TStateLook StateLook(TCalState state, const QWidget &widget)
{
    const QColor face = widget.palette().color(QPalette::Button);
    switch (state) {
    case csError:
    case csInstabil:
        return {Qt::white, Qt::red};
    case csMissing:
        return {QColor(0xC0, 0xC0, 0xC0), Qt::gray};
    case csNext:
        return {Qt::gray, Qt::white};
    case csStabil:
        return {QColor(0x00, 0x00, 0x80), QColor(0x00, 0xFF, 0x00)};
    case csDone:
        return {QColor(0x00, 0x80, 0x80), face.lighter(110)};
    case csReady:
        return {Qt::black, Qt::yellow};
    case csFinish:
        return {Qt::white, QColor(0x00, 0x80, 0x80)};
    default:
        return {Qt::black, face.darker(112)};
    }
}
} // namespace

TFormCalAdj::TFormCalAdj(QWidget *owner, TBoxWindows &windows) : TFormSensor(owner), FWindows(windows)
{
    // The production database hears of each adjustment or calibration window by one question for its
    // count when the window is made.
    try {
        IBoxPlugIns *plugIns = FWindows.PlugIns();
        if (plugIns && plugIns->Exist(ProductionPlugIn) && plugIns->Connect(ProductionPlugIn, 0)) {
            plugIns->GetInfo(ProductionPlugIn, woAnzahl);
            plugIns->Disconnect(ProductionPlugIn, 0);
        }
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
    SetNamePanel(2);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("Status"));
    FStatus->setToolTip(QStringLiteral("Status der Messungen"));
    FStatus->setAlignment(Qt::AlignCenter);
    FStatus->setAutoFillBackground(true);
    QFont font = FStatus->font();
    font.setBold(true);
    font.setPixelSize(19);
    FStatus->setFont(font);
    FStatus->setMinimumHeight(Scale(36));
    FActionNew = new QAction(QStringLiteral("&Neu"), this);
    FActionNew->setObjectName(QStringLiteral("ActionNew"));
    FActionNew->setToolTip(QStringLiteral("Messreihe neu beginnen"));
    connect(FActionNew, &QAction::triggered, this, [this] { NewSeries(); });
    // Only set up here; Init starts the clock once the subclass has made the displays.
    FUpdate.setInterval(UpdateMs);
    connect(&FUpdate, &QTimer::timeout, this, [this] { UpdateState(); });
}

TFormCalAdj::~TFormCalAdj()
{
    // Values already queued for the displays must not reach them once they are gone.
    if (FModel) {
        AdjustModel().SetHandler(snMain, nullptr);
        AdjustModel().SetHandler(snRef, nullptr);
    }
    // Balances the Connect in ConnectProduction. The error is caught because an exception leaving
    // a destructor ends the program.
    if (FProduction) {
        try {
            FProduction->Disconnect(ProductionPlugIn, 0);
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    }
}

IBoxPlugIns *TFormCalAdj::ConnectProduction()
{
    IBoxPlugIns *plugIns = FWindows.PlugIns();
    // Connects at most once. After a missing plug-in or a refused connection FProduction stays
    // null, so a later call tries again.
    if (!FProduction && plugIns && plugIns->Exist(ProductionPlugIn) && plugIns->Connect(ProductionPlugIn, 0))
        FProduction = plugIns;
    return FProduction;
}

// Takes ownership. None of the three may be null, as UpdateState, Stabil and NewSeries use them
// unchecked.
void TFormCalAdj::MakeValues(std::unique_ptr<TMesswert> dut, std::unique_ptr<TMesswert> ref,
                             std::unique_ptr<TMesswert> aux)
{
    FMesswertDUT = std::move(dut);
    FMesswertRef = std::move(ref);
    FMesswertAux = std::move(aux);
}

QPushButton *TFormCalAdj::ButtonFor(QAction &action, const QString &name)
{
    auto *button = new QPushButton(action.text(), this);
    button->setObjectName(name);
    button->setToolTip(action.toolTip());
    button->setEnabled(action.isEnabled());
    button->setVisible(action.isVisible());
    connect(button, &QPushButton::clicked, &action, &QAction::trigger);
    // The button is the context object, so the connection ends with it. Text and tooltip were
    // copied once above and do not follow the action.
    connect(&action, &QAction::changed, button, [button, &action] {
        button->setEnabled(action.isEnabled());
        button->setVisible(action.isVisible());
    });
    return button;
}

TFormCalAdj::TDisplayWidgets TFormCalAdj::AddDisplay(QBoxLayout &layout, const TDisplaySpec &spec, int width)
{
    auto *caption = new QLabel(QString::fromUtf8(spec.Caption), this);
    layout.addWidget(caption);
    // The holder has no layout, so panel and edit can overlap; the edit is made later and
    // therefore lies on top.
    auto *holder = new QWidget(this);
    holder->setFixedSize(Scale(width), Scale(40));
    auto *panel = new QLabel(holder);
    panel->setObjectName(QString::fromLatin1(spec.Name));
    panel->setToolTip(QString::fromUtf8(spec.Hint));
    QFont font = panel->font();
    font.setPixelSize(Scale(22));
    font.setBold(true);
    panel->setFont(font);
    panel->setGeometry(0, 0, Scale(width), Scale(40));
    QLineEdit *edit = nullptr;
    if (spec.Edit) {
        edit = new QLineEdit(holder);
        edit->setObjectName(QString::fromLatin1(spec.Edit));
    }
    layout.addWidget(holder);
    return {caption, panel, edit};
}

TStability TFormCalAdj::Stability() const
{
    const TOptions &options = FWindows.Options();
    TStability stability;
    // Zero or negative options keep the defaults of TStability: StabZeit 0 leaves 3000 ms,
    // StabZeit 5000 gives 5000 ms.
    if (options.StabRoh > 0)
        stability.Roh = options.StabRoh;
    if (options.StabTol > 0)
        stability.TolNewton = options.StabTol;
    if (options.StabZeit > 0)
        stability.TimeMs = options.StabZeit;
    return stability;
}

void TFormCalAdj::Init()
{
    // The base comes first, since AdjustModel() needs the model to exist.
    TFormSensor::Init();
    AdjustModel().SetHandler(snMain, FMesswertDUT.get());
    AdjustModel().SetHandler(snRef, FMesswertRef.get());
    FUpdate.start();
}

std::shared_ptr<TSensorModel> TFormCalAdj::CreateModel()
{
    return TSensorModel::Make<TAdjustModel>(*this, FWindows.Options(), FInAdjust);
}

TAdjustModel &TFormCalAdj::AdjustModel() const
{
    // The cast holds because CreateModel makes a TAdjustModel. FModel is not checked here; code
    // that can run without a model tests it first.
    return static_cast<TAdjustModel &>(*FModel);
}

QString TFormCalAdj::StateText(TCalState state, const QString &nextText, const QString &readyText)
{
    switch (state) {
    case csError:
        return QStringLiteral("Sensor ungültig");
    case csMissing:
        return QStringLiteral("Nicht vorhanden");
    case csNext:
        return nextText;
    case csInstabil:
        return QStringLiteral("Instabil");
    case csStabil:
        return QStringLiteral("Stabil");
    case csDone:
        return QStringLiteral("Übernommen");
    case csReady:
        return readyText;
    case csFinish:
        return QStringLiteral("Fertig");
    default:
        return QString();
    }
}

bool TFormCalAdj::Stabil() const
{
    // The auxiliary value only has to be steady, not to have risen, so it may be the same at two
    // successive points.
    return FMesswertDUT->IsNext() && FMesswertRef->IsNext() && FMesswertDUT->Stabil() &&
           FMesswertRef->Stabil() && FMesswertAux->Stabil();
}

void TFormCalAdj::UpdateState()
{
    if (!FModel)
        return;
    if (FDone && TMesswert::Now() - FDoneTimer > DoneMs)
        FDone = false;
    const bool valid = IsSeriesValid();
    const bool bothNext = FMesswertDUT->IsNext() && FMesswertRef->IsNext();
    const bool stabil = Stabil();
    const bool online = FModel->Online();
    TCalState state;
    // The order is the priority. A complete series shows csReady only while the values are not a
    // step above the last ones, so a further point can still be taken. csStabil must come before
    // csInstabil, because bothNext holds for both. Example in an unfinished series: a point is
    // taken, csDone shows for 750 ms, then csNext while the load is unchanged, csInstabil once
    // both values have risen enough, and csStabil when they settle.
    if (AdjustModel().Finished())
        state = csFinish;
    else if (valid && !bothNext)
        state = csReady;
    else if (FDone)
        state = csDone;
    else if (stabil)
        state = csStabil;
    else if (bothNext)
        state = csInstabil;
    else if (FMesswertDUT->Exist() && FMesswertRef->Exist() && FMesswertAux->Exist())
        state = csNext;
    else if (AdjustModel().CanSet())
        state = csMissing;
    else
        state = online ? csError : csOffline;
    // ShowState may move the keyboard focus, so it must run on a change only and not on every
    // tick.
    if (state != FState)
        ShowState(state);
    EnableActions(online, online && AdjustModel().CanSet() && valid);
    // The subclass gets the new and the previous value to act on the change itself; the previous
    // one is therefore stored after the call.
    StabilChanged(stabil, FWasStabil);
    FWasStabil = stabil;
    ValidChanged(valid, FWasValid);
    FWasValid = valid;
}

void TFormCalAdj::ShowState(TCalState state)
{
    FState = state;
    FStatus->setText(StateText(state, FNextText, FReadyText));
    const TStateLook look = StateLook(state, *this);
    QPalette palette = FStatus->palette();
    palette.setColor(QPalette::WindowText, look.Font);
    palette.setColor(QPalette::Window, look.Panel);
    FStatus->setPalette(palette);
    if (state == csMissing || state == csDone)
        FocusManualEntry();
}

// Picks the first value that needs typing: the reference if its box is offline, otherwise the box
// under test if that is offline. With both online only the auxiliary value is left.
void TFormCalAdj::FocusManualEntry()
{
    if (!AdjustModel().RefOnline())
        FMesswertRef->Focus();
    else if (FModel->Online())
        FMesswertAux->Focus();
    else
        FMesswertDUT->Focus();
}

void TFormCalAdj::SetSensor(ISensor &sender)
{
    TFormSensor::SetSensor(sender);
    const TSensorNum sn = sender.GetNum();
    // Display maps every slot other than snMain to the reference, so other slots must be turned
    // away first.
    if (sn != snMain && sn != snRef)
        return;
    TMesswert &value = Display(sn);
    // IsManual is true only at the moment of switching, so repeated calls for an offline box do
    // not pull the focus back.
    if (value.IsManual(sender.GetOnline()))
        value.Focus();
}

void TFormCalAdj::SensorConnected(ISensor &sender, bool online)
{
    TFormSensor::SensorConnected(sender, online);
    if (online && sender.GetNum() == snMain) {
        // The standard goes first, so that the new series is evaluated with its tolerances. A
        // reference box that connects leaves the series alone.
        ApplyRichtlinie(AdjustModel().Richtlinie());
        NewSeries();
    }
}

void TFormCalAdj::SensorEvent(ISensor *sender, TModus mode, TModus lastMode)
{
    TFormSensor::SensorEvent(sender, mode, lastMode);
    if (sender && mode != smLong && (sender->GetNum() == snMain || sender->GetNum() == snRef))
        Display(sender->GetNum()).Reset(false);
}

void TFormCalAdj::NewSeries()
{
    for (TMesswert *value : {FMesswertDUT.get(), FMesswertRef.get(), FMesswertAux.get()})
        value->Reset(true);
    FDone = false;
    // Without this the state would stay csFinish, which outranks the others.
    AdjustModel().SetFinished(false);
    UpdateState();
}

// The subclass calls Complete on the values beforehand. The time must be set before UpdateState,
// which would otherwise compare against an old one and drop FDone at once.
void TFormCalAdj::PointTaken()
{
    for (TMesswert *value : {FMesswertDUT.get(), FMesswertRef.get(), FMesswertAux.get()})
        value->Reset(false);
    FDone = true;
    FDoneTimer = TMesswert::Now();
    UpdateState();
}

void TFormCalAdj::Transmit()
{
    // UpdateState shows csFinish from now on, until NewSeries clears the mark.
    AdjustModel().SetFinished(true);
}

void TFormCalAdj::ApplyRichtlinie(TRichtlinie value)
{
    for (TMesswert *display : {FMesswertDUT.get(), FMesswertRef.get(), FMesswertAux.get()})
        display->SetRichtlinie(value);
}
