#include "ui/controls/FormLook.h"

#include "foundation/registry/RegNode.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormUtils.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>
#include <QtEndian>

#include <optional>

void TLookPoint::EncodeReg(char *bytes) const
{
    qToLittleEndian<qint32>(X, bytes);
    qToLittleEndian<qint32>(Y, bytes + 4);
}

TLookPoint TLookPoint::DecodeReg(const char *bytes)
{
    return {qFromLittleEndian<qint32>(bytes), qFromLittleEndian<qint32>(bytes + 4)};
}

void TLookSize::EncodeReg(char *bytes) const
{
    qToLittleEndian<qint32>(Width, bytes);
    qToLittleEndian<qint32>(Height, bytes + 4);
}

TLookSize TLookSize::DecodeReg(const char *bytes)
{
    return {qFromLittleEndian<qint32>(bytes), qFromLittleEndian<qint32>(bytes + 4)};
}

// Sees the events of a started form before the form does.
class THookFilter : public QObject
{
public:
    THookFilter(TFormLook &look, QWidget *form) : FLook(look), FForm(form)
    {
        form->installEventFilter(this);
        SetCloseHooked(form, true);
        // A form deleted outright (its owner went, or plain delete) gets no deferred deletion.
        connect(form, &QObject::destroyed, this, [this] { FLook.DestroyHook(false); });
    }
    ~THookFilter() override
    {
        if (FForm) {
            FForm->removeEventFilter(this);
            SetCloseHooked(FForm, false);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != FForm)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // A window the window system brings back (restored from minimised) keeps what its user did
            // with it meanwhile; only the program's own showing applies the looks again.
            if (!event->spontaneous())
                FLook.ShowHook();
            return false;
        case QEvent::Close:
            FLook.CloseHook(static_cast<QCloseEvent &>(*event));
            return true;
        case QEvent::Resize:
            FLook.ResizeHook();
            return false;
        case QEvent::DeferredDelete:
            FLook.DestroyHook(true);
            return false;
        default:
            return false;
        }
    }

private:
    TFormLook &FLook;
    QPointer<QWidget> FForm;
};

namespace {

TWindowState StateOf(const QWidget *form)
{
    const Qt::WindowStates states = form->windowState();
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return wsMaximized;
    return states & Qt::WindowMinimized ? wsMinimized : wsNormal;
}

Qt::WindowStates StatesFor(const QWidget *form, TWindowState state)
{
    Qt::WindowStates states = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMaximized)
        states |= Qt::WindowMaximized;
    else if (state == wsMinimized)
        states |= Qt::WindowMinimized;
    return states;
}

// The user can size the form: it has neither a fixed size nor a layout that fixes it.
bool Sizeable(const QWidget *form)
{
    if (form->minimumSize() == form->maximumSize() || form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint)
        return false;
    return !form->layout() || form->layout()->sizeConstraint() != QLayout::SetFixedSize;
}

bool HasMinMax(const QWidget *form)
{
    return form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

// Places the form's frame at pos, where TakeBounds found it. QWidget::move does so only when it knows the
// frame: a native window not yet on the screen (the main window, restored as it is first shown) has none
// yet, and move alone would put its inside at pos and the window manager's title bar above it, one title
// bar higher at every start. Its native window is told that pos is the frame's place.
void MoveFrame(QWidget *form, QPoint pos)
{
    form->move(pos);
    if (QWindow *window = form->windowHandle())
        window->setFramePosition(pos);
}

// Brings a window whose frame was not known at its first place whole onto the work area once the window
// manager has framed it, as the first move on the screen with a frame tells; goes then. Without a window
// manager nothing frames the window, and it stays where it was placed.
class TFrameKeeper : public QObject
{
public:
    TFrameKeeper(QWidget *form, const QRect &area) : QObject(form), FArea(area)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = static_cast<QWidget *>(watched);
        const QRect frame = form->frameGeometry();
        if (event->type() != QEvent::Move || !form->isVisible() || frame == form->geometry())
            return false;
        const QPoint place = FirstFramePlace(frame.size(), frame, FArea);
        if (place != frame.topLeft())
            MoveFrame(form, place);
        deleteLater();
        return false;
    }

private:
    const QRect FArea;
};

// A window that neither its look nor the window itself placed opens where the window system would put it,
// centred over its owner or on the screen, but whole on the work area of the screen it opens on: the window
// system centres it over its owner wherever that leaves it. One larger than the work area keeps its size and
// starts at the area's top-left corner, its title bar in reach. Its frame is not known before it is on the
// screen; the frame of its owner, or of the program's main window, stands for it, as one window manager
// frames them all. Where there is none (the main window itself), the answer is the work area, onto which
// a TFrameKeeper brings the window once it is framed; else none.
std::optional<QRect> PlaceFirst(QWidget *form)
{
    QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect area = screen->availableGeometry();
    const QWidget *framed = owner ? owner : MainForm();
    const bool frameKnown = framed && framed != form && framed->isVisible();
    QMargins margins;
    if (frameKnown) {
        const QRect outer = framed->frameGeometry();
        const QRect inner = framed->geometry();
        margins = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom()};
    }
    MoveFrame(form,
              FirstFramePlace(form->size().grownBy(margins), owner ? owner->frameGeometry() : area, area));
    return frameKnown ? std::nullopt : std::optional<QRect>(area);
}

} // namespace

TFormLook::TFormLook(TFormManager &manager, const QString &name, bool autoStart)
    : TCompLook(nullptr), FManager(manager), FName(name), FEnableAuto(autoStart)
{
    auto state = std::make_unique<TRegItem<TWindowState>>(QStringLiteral("State"), FState, FState,
                                                          TRegFlags{rfSwitch4});
    auto size = std::make_unique<TRegItem<TLookSize>>(QStringLiteral("Size"), FSize, FSize,
                                                      TRegFlags{rfSwitch2}, std::move(state));
    auto pos = std::make_unique<TRegItem<TLookPoint>>(QStringLiteral("Pos"), FPos, FPos, TRegFlags{rfSwitch1},
                                                      std::move(size));
    auto autoItem = std::make_unique<TRegItem<bool>>(QStringLiteral("Auto"), FIsAuto, false,
                                                     TRegFlags{rfSwitch0, rfHasDefault}, std::move(pos));
    FNode = std::make_unique<TRegNode>(HKEY_CURRENT_USER, RegistryKey(), TRegFlags{rfNoDefault},
                                       std::move(autoItem));
}

TFormLook::~TFormLook()
{
    FHook.reset();
    // The control looks go before the node that holds their values.
    ClearLooks();
}

QString TFormLook::RegistryKey() const
{
    return FManager.RegPath() + FName;
}

void TFormLook::Attach(QWidget *form)
{
    FForm = form;
    FControl = form;
    if (Instance)
        Instance(form);
    ResetLook();
}

QWidget *TFormLook::CreateForm(QWidget *owner)
{
    if (FForm)
        return FForm;
    QWidget *form = nullptr;
    if (FormCreate) {
        form = FormCreate(FName);
    } else {
        if (GetFormClass)
            FormClass = GetFormClass(FName);
        if (!FormClass)
            return nullptr;
        QWidget *parent = owner;
        if (!parent && !Owner.isEmpty())
            if (TFormLook *ownerLook = FManager.TryFindLook(Owner))
                parent = ownerLook->Form();
        form = FormClass(parent);
        if (form && parent && !form->isWindow())
            form->setWindowFlag(Qt::Window);
    }
    if (!form)
        return nullptr;
    FOwnsForm = !form->parent();
    Attach(form);
    FManager.FCurrentForm = this;
    if (FManager.OnCreateForm)
        FManager.OnCreateForm(*this);
    return form;
}

void TFormLook::ResetLook()
{
    ClearLooks();
    FLoaded = false;
    FScanned = false;
    FPostStart = false;
    FRestart = false;
}

TModalResult TFormLook::Start(QWidget *owner, const QString &command)
{
    TFormLook *look = this;
    if (OnStart)
        OnStart(look);
    if (!look)
        return mrCancel;
    look->NotifyFrames();
    look->DoStart(owner, command);
    look->FWasVisible = false;
    return look->FModalResult;
}

void TFormLook::DoStart(QWidget *owner, const QString &command)
{
    if (!command.isEmpty())
        FCommand = command;
    FModalResult = mrNone;
    QWidget *form = CreateForm(owner);
    if (!form)
        return;
    const bool startedAgain = FLoaded;
    if (!FLoaded) {
        FLoaded = true;
        if (!FScanned && !Options.contains(floNoScan)) {
            FScanned = true;
            Scan(form);
            FireScan();
        }
        // The design size is what showing would give a form that nobody sized.
        if (form->isWindow() && !form->testAttribute(Qt::WA_Resized))
            form->adjustSize();
        // The first place counts as the design's, so that a look writes a place only once the user moved
        // the window; a place the look holds replaces it. A dialog places itself over its owner.
        std::optional<QRect> unframed;
        if (form->isWindow() && !form->testAttribute(Qt::WA_Moved) && !qobject_cast<QDialog *>(form))
            unframed = PlaceFirst(form);
        const QPoint first = form->pos();
        StoreAll(smInit);
        ReadLook();
        RestoreAll(smCold);
        if (unframed && form->pos() == first)
            new TFrameKeeper(form, *unframed);
        Hook();
    }
    FClosed = false;
    FPostStart = true;
    FManager.ScheduleIdle();
    if (Modal()) {
        FModalResult = ShowModal(form);
    } else {
        // Started again while minimised, the window comes back from the task bar: showing and raising
        // leave a minimised window where it is. Its first start keeps the state it is shown in (a main
        // window shown minimised starts its look then).
        if (startedAgain && form->isMinimized())
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->show();
        form->raise();
        form->activateWindow();
    }
}

TModalResult TFormLook::ShowModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        const int result = dialog->exec();
        return result == QDialog::Rejected ? TModalResult(mrCancel) : TModalResult(result);
    }
    // Another kind of form runs modal until it is hidden or gone, which counts as cancelled.
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    struct THideWatch : QObject
    {
        QEventLoop &Loop;
        explicit THideWatch(QEventLoop &loop) : Loop(loop) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide)
                Loop.quit();
            return false;
        }
    } watch(loop);
    form->installEventFilter(&watch);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    loop.exec(QEventLoop::DialogExec);
    if (guard) {
        form->removeEventFilter(&watch);
        form->setWindowModality(Qt::NonModal);
    }
    return mrCancel;
}

void TFormLook::StoreAll(TStoreMode mode)
{
    if (!FForm)
        return;
    TakeBounds();
    Store(mode);
}

void TFormLook::RestoreAll(TStoreMode mode)
{
    if (!FForm)
        return;
    ApplyBounds();
    Restore(mode);
}

void TFormLook::TakeBounds()
{
    const TWindowState state = StateOf(FForm);
    if (state != wsMaximized) {
        FPos = {FForm->x(), FForm->y()};
        const QSize size = UnscaleSizeByForm(FForm, FForm->size());
        FSize = {size.width(), size.height()};
    }
    FState = state;
    FIsAuto = FEnableAuto && (FForm->isVisible() || FWasVisible);
}

void TFormLook::ApplyBounds()
{
    const QPoint pos(FPos.X, FPos.Y);
    const bool place = !FNode->GetSwitch(rfSwitch1) && pos != FForm->pos();
    // Sized first: a native window takes a new size as a placement of its inside, which would undo the
    // frame's placement below.
    ApplySize();
    if (place) {
        if (QGuiApplication::screenAt(pos)) {
            MoveFrame(FForm, pos);
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // A position on a monitor that is gone: no fallback to the nearest one.
            QRect frame = FForm->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            MoveFrame(FForm, frame.topLeft());
        }
    }
    if (!FNode->GetSwitch(rfSwitch4) && StateOf(FForm) != FState)
        FForm->setWindowState(StatesFor(FForm, FState));
}

void TFormLook::ApplySize()
{
    if (FNode->GetSwitch(rfSwitch2))
        return;
    const QSize size(ScaleByForm(FForm, FSize.Width), ScaleByForm(FForm, FSize.Height));
    // Resizing marks a form as sized by the program; an unchanged size is left alone.
    if (size != FForm->size())
        FForm->resize(size);
}

void TFormLook::SetSwitches()
{
    const TFormManager::TOptions options = FManager.Options;
    const bool noBounds = options.contains(fmoNoBounds);
    FNode->SetSwitch(rfSwitch0, !FEnableAuto);
    FNode->SetSwitch(rfSwitch1, noBounds || Options.contains(floNoPos));
    FNode->SetSwitch(rfSwitch2, noBounds || Options.contains(floNoSize) || (FForm && !Sizeable(FForm)));
    FNode->SetSwitch(rfSwitch3, options.contains(fmoNoControls) || Options.contains(floNoControls));
    FNode->SetSwitch(rfSwitch4, noBounds || Options.contains(floNoState) || (FForm && !HasMinMax(FForm)));
}

void TFormLook::ReadLook()
{
    SetSwitches();
    if (!FManager.Options.contains(fmoNoRead))
        FNode->Read();
}

void TFormLook::WriteLook(bool keep)
{
    FIsAuto = FIsAuto && keep;
    SetSwitches();
    if (!FManager.Options.contains(fmoNoWrite))
        FNode->Write();
}

bool TFormLook::IsAutoStart()
{
    if (!FEnableAuto)
        return false;
    // Only "Auto" is read; the switches of a started form stay as they were.
    const TSwitches switches = FNode->Switches();
    FNode->SetSwitches(0);
    for (const TSwitch off : {rfSwitch1, rfSwitch2, rfSwitch3, rfSwitch4})
        FNode->SetSwitch(off, true);
    FNode->Read();
    FNode->SetSwitches(switches);
    return FIsAuto;
}

void TFormLook::Save()
{
    if (!FForm || !FLoaded)
        return;
    StoreAll(smCold);
    WriteLook(true);
}

void TFormLook::Restart()
{
    if (!FForm || FClosed)
        return;
    FRestart = true;
    CloseAndFreeForm(FForm);
}

void TFormLook::CloseForm()
{
    if (!FForm)
        return;
    FWasVisible = FForm->isVisible();
    CloseAndFreeForm(FForm);
}

void TFormLook::DestroyForm()
{
    QWidget *form = FForm;
    if (!form)
        return;
    if (FHook) {
        DestroyHook(true);
    } else {
        if (FManager.OnDestroyForm)
            FManager.OnDestroyForm(*this);
        FForm = nullptr;
        FControl = nullptr;
        if (Instance)
            Instance(nullptr);
        ResetLook();
    }
    delete form;
}

void TFormLook::InsertFrame(TFrame *frame, const QString &className)
{
    frame->setObjectName(className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
    auto owned = std::make_unique<TFrameLook>(*this, frame);
    TFrameLook &look = *owned;
    AddLook(std::move(owned));
    look.Store(smInit);
    SetSwitches();
    if (!FManager.Options.contains(fmoNoRead) && !FNode->GetSwitch(rfSwitch3))
        look.Node()->Read();
    look.Restore(smCold);
    if (FManager.OnCreateFrame)
        FManager.OnCreateFrame(look);
}

void TFormLook::DestroyFrame(TFrame *frame)
{
    TFrameLook &look = FrameLook(frame);
    if (FManager.OnDestroyFrame)
        FManager.OnDestroyFrame(look);
    look.Store(smCold);
    SetSwitches();
    if (!FManager.Options.contains(fmoNoWrite) && !FNode->GetSwitch(rfSwitch3))
        look.Node()->Write();
    RemoveFrameLook(&look);
    delete frame;
}

void TFormLook::Hook()
{
    FHook = std::make_unique<THookFilter>(*this, FForm);
}

void TFormLook::Unhook()
{
    ResetLook();
    FHook.reset();
}

void TFormLook::ShowHook()
{
    if (FLoaded)
        Restore(smShow);
}

void TFormLook::CloseHook(QCloseEvent &event)
{
    QPointer<QWidget> form = FForm;
    DeliverCloseEvent(form, event);
    if (!form)
        return;
    const TCloseAction action = TakeCloseAction(form, event, caFree);
    if (FManager.OnCloseForm)
        FManager.OnCloseForm(*this);
    FClosed = action != caNone;
    ApplyCloseAction(form, event, action);
}

void TFormLook::ResizeHook()
{
    // Leaving the maximized state brings back the stored normal size.
    if (FState == wsMaximized && StateOf(FForm) != wsMaximized)
        ApplySize();
    TakeBounds();
}

void TFormLook::DestroyHook(bool intact)
{
    if (FManager.OnDestroyForm)
        FManager.OnDestroyForm(*this);
    if (!intact)
        // The controls are going: only the form's own values, as last seen, are written.
        ClearLooks();
    if (!FManager.FShutDown) {
        if (intact)
            StoreAll(smCold);
        WriteLook(FWasVisible);
    }
    if (FRestart)
        QCoreApplication::postEvent(&FManager, new TRestartNotice(FName));
    Unhook();
    FForm = nullptr;
    FControl = nullptr;
    if (Instance)
        Instance(nullptr);
    FWasVisible = false;
}
