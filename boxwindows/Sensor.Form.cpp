/*
 * Supplies the common frame of the box dialogs: a body for the derived window, standard actions, a
 * device menu and a status bar for box states, name and battery. Init has to follow construction,
 * since it builds the panels and creates the model that actions and events use. The model reports
 * back through the ISensorForm methods, which fill the panels and show the wait label or errors.
 * Closing the dialog closes the model first; requests to close or restart that come from the model
 * are deferred to the event loop. TFormSensorRule adds the rule set of a standard.
 */
#include "boxwindows/Sensor.Form.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Service.h"
#include "measurement/Rule.Types.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/dialogs/ExceptionDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Form", text);
}

// The status panel of a box slot.
int SensorPanel(TSensorNum sn)
{
    return sn == snMain ? 0 : 1;
}

// Four squares in total: Gauge(3) gives three filled ones and an empty one. A value outside 0 to 4
// has no meaning here.
QString Gauge(int black)
{
    return QString(black, QChar(0x25A0)) + QString(4 - black, QChar(0x25A1));
}
} // namespace

const std::array<QString, 5> TFormSensor::BatteryGauge{Gauge(0), Gauge(1), Gauge(2), Gauge(3), Gauge(4)};

TFormSensor::TFormSensor(QWidget *owner) : QDialog(owner)
{
    // The dialog deletes itself when closed, so it has to be created with new and must not be used
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FBody = new QVBoxLayout;
    FBody->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(FBody, 1);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setToolTip(Tr("Status von Box"));
    FStatusBar->setSizeGripEnabled(false);
    // Tooltips and the context menu of the bar are handled in eventFilter, because they depend on
    // the position or the current devices.
    FStatusBar->installEventFilter(this);
    layout->addWidget(FStatusBar);

    FActionGet = new QAction(Tr("&Lesen"), this);
    FActionGet->setObjectName(QStringLiteral("ActionGet"));
    FActionSet = new QAction(Tr("&Setzen"), this);
    FActionSet->setObjectName(QStringLiteral("ActionSet"));
    FActionOff = new QAction(Tr("&Abschalten"), this);
    FActionOff->setObjectName(QStringLiteral("ActionOff"));
    FActionOff->setToolTip(Tr("Box abschalten"));
    connect(FActionOff, &QAction::triggered, this, [this] { FModel->Shutdown(); });
    FActionClose = new QAction(Tr("S&chließen"), this);
    FActionClose->setObjectName(QStringLiteral("ActionClose"));
    FActionClose->setToolTip(Tr("Dialog Schließen"));
    connect(FActionClose, &QAction::triggered, this, &QWidget::close);
    addActions({FActionGet, FActionSet, FActionOff, FActionClose});

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
}

TFormSensor::~TFormSensor()
{
    // The model is null if Init never ran. After done this is a second Close on the same model.
    if (FModel)
        FModel->Close();
}

void TFormSensor::Init()
{
    // The panels come first, because the callbacks of a model write to FPanels by index.
    BuildStatusBar();
    FModel = CreateModel();
}

QAction *TFormSensor::WindowAction(const QString &name, const QString &caption, const QString &hint)
{
    QAction *action = nullptr;
    // The four standard actions are reused under their object names, so their connections stay.
    // Any other name gets a new action on each call, owned by the dialog; it is not remembered
    // here, so the caller has to keep it.
    for (QAction *own : {FActionGet, FActionSet, FActionOff, FActionClose})
        if (own->objectName() == name)
            action = own;
    if (!action) {
        action = new QAction(this);
        action->setObjectName(name);
    }
    action->setText(caption);
    action->setToolTip(hint);
    return action;
}

void TFormSensor::BuildStatusBar()
{
    // With FNamePanel 2 this makes panels 0 to 3: two status panels that stretch, then name and
    // battery with stretch 0, whose widths SizePanels fixes.
    for (int i = 0; i <= FNamePanel + 1; ++i) {
        auto *panel = new QLabel(FStatusBar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        FStatusBar->addWidget(panel, i < FNamePanel ? 1 : 0);
        FPanels.push_back(panel);
    }
    QFont font(QStringLiteral("Arial"));
    FPanels[FNamePanel + 1]->setFont(font);
    FPanels[FNamePanel + 1]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FPanels[FNamePanel + 1]->setIndent(2);
    FPanels[FNamePanel + 1]->setProperty("ownerDrawn", true);
    SizePanels();
}

int TFormSensor::Scale(int pixels) const
{
    // Multiplied before dividing, so the integer division loses less: 70 pixels at 144 dpi become
    // 105.
    return pixels * logicalDpiX() / 96;
}

void TFormSensor::SizePanels()
{
    // The status panels share what the name and battery panels leave (equally where the reference box
    // has one of its own).
    FPanels[std::size_t(FNamePanel)]->setFixedWidth(Scale(70));
    FPanels[std::size_t(FNamePanel + 1)]->setFixedWidth(Scale(50));
}

QString TFormSensor::PanelText(int index) const
{
    return FPanels.at(std::size_t(index))->text();
}

bool TFormSensor::PanelOwnerDrawn(int index) const
{
    return FPanels.at(std::size_t(index))->property("ownerDrawn").toBool();
}

QString TFormSensor::PanelHint(int index) const
{
    // Asked first, so that with a single status panel, where FNamePanel - 1 is 0 as well, the hint
    // is the main box's.
    if (index == 0)
        return Tr("Status von Box");
    if (index == FNamePanel)
        return Tr("Bezeichnung vom Sensor oder Port");
    if (index == FNamePanel - 1)
        return Tr("Status von Referenz-Box");
    if (index == FNamePanel + 1)
        return FHasBattery ? Tr("Akkuladung = %1 %").arg(FBattery) : QString();
    return {};
}

// Adds up the panel widths from the left. With widths 100, 100 and 70, x = 100 still belongs to
// panel 0, 150 to panel 1, 250 to panel 2, and from 270 on the answer is 3. That index is also
// returned when there are fewer panels; PanelHint has an empty text for an index it does not know.
int TFormSensor::PanelAt(int x) const
{
    int right = 0;
    for (int i = 0; i < 3 && i < int(FPanels.size()); ++i) {
        right += FPanels[std::size_t(i)]->width();
        if (x < right || (i == 0 && x <= right))
            return i;
    }
    return 3;
}

bool TFormSensor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FStatusBar && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = PanelHint(PanelAt(help->pos().x()));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, FStatusBar);
        // Handled here in either case, so that the bar's own fixed tooltip does not appear as
        // well.
        return true;
    }
    if (watched == FStatusBar && event->type() == QEvent::ContextMenu) {
        DeviceMenu().popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QMenu &TFormSensor::DeviceMenu()
{
    // Rebuilt at each opening, so that the devices and the check mark are up to date; clear also
    // deletes the menu's old actions.
    FPopupMenu->clear();
    for (const TDeviceChoice &device : TSensorServer::Current().DeviceChoices()) {
        QAction *item = FPopupMenu->addAction(device.MenuName);
        // A copy for the lambda, which runs long after the loop variable is gone.
        const QString ident = device.Identifier;
        item->setData(ident);
        item->setCheckable(true);
        item->setChecked(ident == FDeviceIdent);
        connect(item, &QAction::triggered, this, [this, ident] { ChooseDevice(ident); });
    }
    return *FPopupMenu;
}

void TFormSensor::ChooseDevice(const QString &ident)
{
    // Picking the current device again changes nothing; the check mark that the click took away is
    // back at the next opening.
    if (ident == FDeviceIdent)
        return;
    TSensorServer::Current().ChooseDevice(snMain, ident);
}

bool TFormSensor::event(QEvent *event)
{
    if (event->type() == TStartNotice::EventType) {
        // A notice that comes while the window closes (its model lets the messages flow while it waits
        // for the boxes' tickers) finds the boxes gone: there is nothing left to show.
        if (!FModel->Cancelling())
            UpdateActions();
        return true;
    }
    return QDialog::event(event);
}

void TFormSensor::done(int result)
{
    // The close button and Esc arrive here too, through QDialog's reject. The model is closed
    // while the dialog still exists, since QDialog::done may lead to its deletion.
    FModel->Close();
    QDialog::done(result);
}

void TFormSensor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again whenever the dialog is shown anew; the model is announced as ready
    // only the first time.
    if (FActivated)
        return;
    FActivated = true;
    // The first tick at once instead of after the ticker's interval.
    QTimer::singleShot(0, this, [this] { TSensorServer::Current().FormReady(*FModel); });
}

void TFormSensor::UpdateActions()
{
    FActionOff->setVisible(FModel->Capabilities().Has(featureShutdown));
}

bool TFormSensor::WaitShown() const
{
    // Asks for isHidden and not isVisible, because a label inside a dialog that is not on screen
    // yet counts as invisible even after show.
    return FWaitForm && !FWaitForm->isHidden();
}

void TFormSensor::ShowWait()
{
    if (!FWaitForm) {
        FWaitForm = new QLabel(Tr("Bitte warten"), this);
        FWaitForm->setObjectName(QStringLiteral("FormWait"));
        FWaitForm->setAlignment(Qt::AlignCenter);
        FWaitForm->setFrameShape(QFrame::Box);
        FWaitForm->setAutoFillBackground(true);
    }
    // Computed at each call, since the dialog may have been resized: in 400 by 300 the label takes
    // the middle 200 by 100.
    FWaitForm->setGeometry(rect().adjusted(width() / 4, height() / 3, -width() / 4, -height() / 3));
    FWaitForm->show();
    FWaitForm->raise();
}

void TFormSensor::HideWait()
{
    if (FWaitForm)
        FWaitForm->hide();
}

void TFormSensor::SetProgress(QProgressBar &bar, int value)
{
    if (bar.value() == value)
        return;
    bar.setValue(value);
    // Lets the bar repaint during a long operation. Other pending events are delivered too, so the
    // caller must expect its window to be used or closed in here.
    QCoreApplication::processEvents();
}

// ---- ISensorForm -------------------------------------------------------------------------------------

void TFormSensor::SetSensor(ISensor &)
{}

void TFormSensor::SensorConnected(ISensor &sender, bool online)
{
    const bool main = sender.GetNum() == snMain;
    if (online) {
        HideWait();
        UpdateActions();
        if (main)
            FDeviceIdent = sender.GetDeviceIdent();
    }
    // The name is set for an offline box too, cut to ten characters for a panel of fixed width.
    if (main)
        FPanels[std::size_t(FNamePanel)]->setText(FModel->SensorName().left(10));
}

void TFormSensor::SensorEvent(ISensor *, TModus, TModus)
{}
void TFormSensor::ProgressBegin(int)
{}
void TFormSensor::ProgressEnd()
{}
void TFormSensor::Progress(int)
{}
void TFormSensor::Done()
{}

void TFormSensor::SetPanelText(TSensorNum sn, const QString &text)
{
    FPanels[std::size_t(SensorPanel(sn))]->setText(text);
    // A new status text means the wait is over; ShowStatus, in contrast, leaves the label alone or
    // brings it up.
    HideWait();
}

void TFormSensor::ShowBattery(bool lowBat, uint8_t level)
{
    // A level of 200 or more stands for no battery reading: the gauge and the hint then stay
    // empty.
    FHasBattery = level < 200;
    // Limited to 100 so that the gauge index stays within 0 to 4. Adding 13 before dividing by 25
    // rounds to the nearest quarter: 11 gives 0, 12 gives 1, 50 gives 2, 87 and above give 4.
    FBattery = std::min<uint8_t>(level, 100);
    QLabel *panel = FPanels[std::size_t(FNamePanel + 1)];
    QString text;
    // The warning goes before the gauge, even when a level is known.
    if (lowBat)
        text = QStringLiteral("LowBat");
    else if (FHasBattery)
        text = BatteryGauge[std::size_t((FBattery + 13) / 25)];
    // The gauge is drawn at the panel's left edge; the plain text follows the bar's centring.
    panel->setProperty("ownerDrawn", !lowBat);
    panel->setAlignment(lowBat ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    panel->setText(text);
}

void TFormSensor::ShowStatus(const ESensor &error)
{
    FPanels[std::size_t(SensorPanel(error.SensorNum()))]->setText(error.message());
    if (error.IsWait())
        ShowWait();
}

void TFormSensor::ShowError(const std::exception_ptr &error)
{
    QString lead;
    // Rethrown only to find out its type: box errors get the introductory sentence, all others are
    // shown with an empty lead.
    try {
        std::rethrow_exception(error);
    } catch (const ESensor &) {
        lead = Tr("Bei der Kommunikation mit dem Sensor ist ein Fehler aufgetreten.") + QChar(13) +
               Tr("Ursache:") + QLatin1Char(' ');
    } catch (...) {
    }
    ShowExceptionDialog(lead, error, this);
}

void TFormSensor::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TFormSensor::Shutdown()
{
    // Closed from a timer of its own: a task asks for the close through a call the main thread runs
    // while it delivers queued work, and closing waits for the box's ticker, whose own queued answer
    // would not be delivered inside that delivery.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // Deleted later, since the timer is still delivering its signal, and scheduled before
        // close, after which the dialog may be on its way out.
        timer->deleteLater();
        close();
    });
    timer->start(0);
}

void TFormSensor::Restart()
{
    // After the service's restart call has returned: closing unregisters the model, which may free the
    // slot that the service still holds.
    QTimer::singleShot(0, this, [this] {
        // Without a form manager, or if it does not know this window, there is nothing to reopen
        // it, so the window just closes.
        TFormLook *look =
            TFormManager::Instance() ? TFormManager::Instance()->TryFindFormLook(this) : nullptr;
        if (look)
            look->Restart();
        else
            Shutdown();
    });
}

// ---- TFormSensorRule ---------------------------------------------------------------------------------

void TFormSensorRule::Init()
{
    TFormSensor::Init();
    // No rule exists yet, so GetRichtlinie answers richtNil and the default standard creates the
    // first one.
    SetRichtlinie(DefaultStandard());
}

TRichtlinie TFormSensorRule::GetRichtlinie() const
{
    return FRule ? FRule->Richtlinie() : richtNil;
}

void TFormSensorRule::SetRichtlinie(TRichtlinie standard)
{
    // Setting the same standard again keeps the rule and the limits entered in it; a different one
    // replaces the rule and starts from its default limits.
    if (standard == GetRichtlinie())
        return;
    TRule::CreateNewRule(FRule, standard);
    FRule->LoadDefLimits();
}
