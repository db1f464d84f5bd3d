/*
 * Builds a tree of looks for a form or frame, which save and restore the state of its controls.
 * Scan walks the child objects and passes each look to AddLook, which moves the look's registry
 * items into the container's node and keeps the look itself; named frames become nested containers
 * with a sub-node. Restore, Store and the broadcasts then run down this tree. FControls owns the
 * looks while FFrames only points at the frame looks among them, so both lists have to change
 * together.
 */
#include "ui/controls/CompLooks.h"

#include "foundation/base/Exceptions.h"
#include "foundation/registry/RegNode.h"
#include "ui/controls/FormTypes.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

TCompLook::~TCompLook() = default;

void TCompLook::Restore(TStoreMode mode)
{
    // A canceled frame look is skipped with everything below it, because its own Restore is what
    // reaches the controls inside.
    for (const auto &look : FControls)
        if (!look->Canceled())
            look->Restore(mode);
    if (mode != smShow && OnRestore)
        OnRestore(mode);
}

void TCompLook::Store(TStoreMode mode)
{
    for (const auto &look : FControls)
        if (!look->Canceled())
            look->Store(mode);
    if (OnStore)
        OnStore(mode);
}

void TCompLook::Cancel(TLookCancel what)
{
    TControlLook::Cancel(what);
    if (what == lcSave)
        Node()->Cancel();
}

void TCompLook::NotifyFrames()
{
    for (TFrameLook *frame : FFrames) {
        if (frame->OnStart)
            frame->OnStart(*frame);
        frame->NotifyFrames();
    }
}

void TCompLook::BroadcastUpdate(const QString &command)
{
    // The event queue takes ownership of the notice, so each receiver needs an instance of its
    // own. Delivery waits for the event loop: no receiver has reacted yet when this returns.
    if (FControl)
        QCoreApplication::postEvent(FControl, new TStartNotice(command));
    for (TFrameLook *frame : FFrames)
        frame->BroadcastUpdate(command);
}

void TCompLook::BroadcastState(quint32 locale)
{
    if (FControl)
        QCoreApplication::postEvent(FControl, new TLanguageNotice(locale));
    for (TFrameLook *frame : FFrames)
        frame->BroadcastState(locale);
}

TFrameLook *TCompLook::FindFrameLook(const QObject *frame) const
{
    for (TFrameLook *look : FFrames) {
        if (look->Control() == frame)
            return look;
        if (TFrameLook *inner = look->FindFrameLook(frame))
            return inner;
    }
    return nullptr;
}

TFrameLook &TCompLook::FrameLook(const TFrame *frame) const
{
    if (TFrameLook *look = FindFrameLook(frame))
        return *look;
    throw Exception(QCoreApplication::translate("CompLooks", "Das Frame \"%1\" ist nicht registriert")
                        .arg(frame ? frame->objectName() : QString()));
}

void TCompLook::AddLook(std::unique_ptr<TControlLook> look)
{
    if (!look)
        return;
    for (auto &item : look->TakeItems())
        Node()->Append(std::move(item));
    if (auto *frame = dynamic_cast<TFrameLook *>(look.get()))
        FFrames.push_back(frame);
    FControls.push_back(std::move(look));
}

void TCompLook::ClearLooks()
{
    // FFrames goes first, as its pointers would dangle once FControls frees the looks. Clean comes
    // last, because the looks' destructors still call Cancel and Remove on their items.
    FFrames.clear();
    FControls.clear();
    Node()->Clean();
}

void TCompLook::RemoveFrameLook(TFrameLook *look)
{
    std::erase(FFrames, look);
    std::erase_if(FControls, [look](const auto &control) { return control.get() == look; });
    Node()->Clean();
}

void TCompLook::Scan(QObject *component)
{
    // Action items are named after the object that holds the actions, so an unnamed one gets none.
    // Gathering them here is why ScanChild passes over actions and groups.
    if (!component->objectName().isEmpty())
        for (auto &look : TActionLook::AddActionLook(component))
            AddLook(std::move(look));
    for (QObject *child : component->children()) {
        // A form owned by this one is a window of its own with a look of its own.
        if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow())
            continue;
        ScanChild(child);
    }
}

void TCompLook::ScanChild(QObject *child)
{
    const bool named = !child->objectName().isEmpty();
    // Tree views and tables end the walk, and AddLook ignores the null returned for those that are
    // unnamed or disabled.
    if (auto *view = qobject_cast<QTreeView *>(child)) {
        AddLook(TListViewLook::AddListViewLook(view));
    } else if (auto *grid = qobject_cast<QTableView *>(child)) {
        AddLook(TStringGridLook::AddStringGridLook(grid));
    } else if (auto *splitter = qobject_cast<QSplitter *>(child)) {
        if (named)
            AddLook(std::make_unique<TSplitterLook>(splitter));
        Scan(child);
    } else if (auto *pages = qobject_cast<QTabWidget *>(child)) {
        if (named)
            AddLook(std::make_unique<TPageControlLook>(pages));
        Scan(child);
    } else if (auto *tabs = qobject_cast<QTabBar *>(child)) {
        // The tab bar of a page control belongs to the page control's look.
        if (named && !qobject_cast<QTabWidget *>(tabs->parent()))
            AddLook(std::make_unique<TTabControlLook>(tabs));
    } else if (auto *frame = qobject_cast<TFrame *>(child); frame && named && !FindFrameLook(frame)) {
        // The new look scans the frame from its own constructor, so the walk stops here. The
        // controls of an unnamed frame are scanned below and join this container instead.
        AddLook(std::make_unique<TFrameLook>(*this, frame));
    } else if (!qobject_cast<QAction *>(child) && !qobject_cast<QActionGroup *>(child)) {
        Scan(child);
    }
}

void TCompLook::FireScan()
{
    if (OnScan)
        for (const auto &look : FControls)
            OnScan(*look);
    for (TFrameLook *frame : FFrames)
        frame->FireScan();
}

TFrameLook::TFrameLook(TCompLook &container, TFrame *frame)
    : TCompLook(frame),
      FNode(container.Node()->Append(std::make_unique<TRegNode>(frame->objectName(), TRegFlags{rfSwitch3})))
{
    // FNode has to be set before the scan, because AddLook reaches it through Node() for every
    // look found.
    Scan(frame);
}

TFrameLook::~TFrameLook()
{
    // This cannot be left to the base destructor: Node() is pure virtual there, and the items must
    // be withdrawn while the sub-node can still be used.
    ClearLooks();
    // The container's node drops the sub-key at its next clean-up.
    FNode->Cancel();
    FNode->Remove();
}

TFrame *TFrameLook::Frame() const
{
    return qobject_cast<TFrame *>(FControl);
}
