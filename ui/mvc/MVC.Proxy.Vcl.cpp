/*
 * Gives a proxy its edit menu, its caption and its edit operations on the control. A context-menu
 * request runs Build, which refills the action list shared by the proxies of one control class and
 * hands the actions to the proxy's own QMenu. A triggered action calls the proxy's DoAction, which
 * in TProxyBase ends in DoControlAction. Because the list is shared, building one menu removes the
 * actions of the menu built before it for that class. A proxy must therefore withdraw its actions
 * when it goes, which the TEditMenu destructor does.
 */
#include "ui/mvc/MVC.Proxy.Vcl.h"

#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/ImageList.Types.h"
#include "ui/controls/RadioGroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The picture of one edit operation, drawn on white, which becomes transparent.
QPixmap EditOpImage(TEditOp op)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 70, 140);
    painter.setPen(QPen(ink, 1.4));
    switch (op) {
    case opEditUndo: {
        QPainterPath arc;
        arc.moveTo(4, 6);
        arc.cubicTo(10, 2, 16, 8, 10, 13);
        painter.drawPath(arc);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(6, 2.5), QPointF(6, 9)}));
        break;
    }
    case opEditCopy:
        painter.setBrush(QColor(230, 236, 250));
        painter.drawRect(QRectF(1.5, 1.5, 8, 10));
        painter.drawRect(QRectF(6.5, 4.5, 8, 10));
        break;
    case opEditCut:
        painter.drawLine(QPointF(4, 1), QPointF(11, 10));
        painter.drawLine(QPointF(12, 1), QPointF(5, 10));
        painter.drawEllipse(QPointF(4, 12.5), 2.3, 2.3);
        painter.drawEllipse(QPointF(12, 12.5), 2.3, 2.3);
        break;
    case opEditPaste:
        painter.setBrush(QColor(210, 170, 110));
        painter.drawRect(QRectF(2.5, 2.5, 10, 12));
        // White covers the board under the sheet first; the mask below then turns that area
        // transparent.
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(6.5, 6.5, 8, 8));
        painter.setBrush(ink);
        painter.drawRect(QRectF(5.5, 1, 4, 2.5));
        break;
    case opEditDelete:
        painter.setPen(QPen(QColor(200, 30, 30), 2.2));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    // opEditSelect has no case of its own and gets this dashed frame with a bar.
    default:
        painter.setPen(QPen(ink, 1.2, Qt::DashLine));
        painter.drawRect(QRectF(1.5, 2.5, 13, 11));
        painter.setPen(QPen(ink, 1.6));
        painter.drawLine(QPointF(4, 8), QPointF(12, 8));
        break;
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Only pure white pixels drop out; edges softened by antialiasing are blends and stay opaque.
    pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
    return pixmap;
}

// Keyed by class name. A QPointer turns null when the application object deletes its lists, so For
// then makes new ones instead of returning a dead pointer.
QHash<QByteArray, QPointer<TProxyClassLists>> &ClassLists()
{
    static QHash<QByteArray, QPointer<TProxyClassLists>> lists;
    return lists;
}

// A null control fails each cast and ends in nullptr, so callers need no check of their own.
const TLabelledControl *Labelled(const QObject *control)
{
    if (const auto *edit = qobject_cast<const TLabelEditBasic *>(control))
        return edit;
    if (const auto *combo = qobject_cast<const TLabelComboBox *>(control))
        return combo;
    if (const auto *picker = qobject_cast<const TLabelDateTimePicker *>(control))
        return picker;
    return nullptr;
}

QLineEdit *LineEditOf(QObject *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit;
    // lineEdit() is nullptr for a combo box that is not editable, so the edit operations do
    // nothing there.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

TEditAction::TEditAction(QObject *owner, TProxy *proxy) : QAction(owner), FProxy(proxy)
{
    // FEditOp is read when the action fires, so SetEditOp may follow construction. FProxy is a
    // plain pointer: the action must be freed before its proxy is.
    connect(this, &QAction::triggered, this, [this] { FProxy->DoAction(FEditOp); });
}

TProxyClassLists::TProxyClassLists()
    : QObject(QCoreApplication::instance()), FActions(new TActionList(this)),
      FImages(std::make_unique<TImageList>())
{
    // The order of adding fixes the index: opEditUndo, ordinal 1, lands at index 0.
    for (int op = opEditUndo; op <= opEditSelect; ++op)
        FImages->Add(EditOpImage(TEditOp(op)), TEditOpStrings::AsString(TEditOp(op)));
}

TProxyClassLists &TProxyClassLists::For(const QMetaObject &controlClass)
{
    // This refers to the hash's own entry, inserted empty for a new class, so the assignment below
    // also registers the lists.
    QPointer<TProxyClassLists> &lists = ClassLists()[controlClass.className()];
    if (!lists)
        lists = new TProxyClassLists;
    return *lists;
}

TProxyClassLists *TProxyClassLists::Find(const QMetaObject &controlClass)
{
    // Unlike operator[], value() adds no entry for an unknown class.
    return ClassLists().value(controlClass.className());
}

void TProxyClassLists::Release(const TProxy *proxy)
{
    // Build empties the list before filling it, so its actions share one proxy and the first match
    // stands for the whole list. The loop must end after clearing, since the actions it walks are
    // gone. The cast relies on the list holding nothing but TEditActions.
    for (QAction *action : FActions->Actions()) {
        if (static_cast<TEditAction *>(action)->Proxy() == proxy) {
            ClearActionList(*FActions);
            return;
        }
    }
}

QString ControlCaption(const QObject *control)
{
    // A labelled control whose label is missing reports an empty text and skips the tests below.
    if (const TLabelledControl *labelled = Labelled(control))
        return labelled->EditLabel() ? labelled->EditLabel()->text() : QString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    // A plain group box is a panel, whose caption stays empty; a radio group's title names its choice.
    if (const auto *group = qobject_cast<const TRadioGroup *>(control))
        return group->title();
    // A widget's title counts only while it is a top-level window; the same form embedded in
    // another widget reports an empty caption.
    const auto *widget = qobject_cast<const QWidget *>(control);
    if (widget && widget->isWindow())
        return widget->windowTitle();
    return {};
}

void SetControlCaption(QObject *control, const QString &caption)
{
    if (const TLabelledControl *labelled = Labelled(control); labelled && labelled->EditLabel())
        labelled->EditLabel()->setText(caption);
}

void DoControlAction(QObject *control, TEditOp op)
{
    // opEditDelete empties the whole text, not just the selected part.
    if (QLineEdit *edit = LineEditOf(control))
        ApplyEditOp(*edit, op);
}

TEditMenu::TEditMenu(TProxy *proxy, const QMetaObject &controlClass)
    : FProxy(proxy), FControlClass(controlClass)
{}

TEditMenu::~TEditMenu()
{
    // The handler captures this menu and the control may outlive it, so the connection has to go
    // first.
    QObject::disconnect(FRequest);
    // Find rather than For, so that destroying a menu that was never built creates no lists.
    if (TProxyClassLists *lists = TProxyClassLists::Find(FControlClass))
        lists->Release(FProxy);
}

void TEditMenu::Install(QWidget *control)
{
    if (!control)
        return;
    // Without this, a second Install would leave two handlers, and one request would build and
    // show the menu twice.
    QObject::disconnect(FRequest);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // An empty menu never shows.
    FRequest = QObject::connect(control, &QWidget::customContextMenuRequested, control,
                                [this, control](const QPoint &pos) {
                                    if (Build(control))
                                        FMenu->popup(control->mapToGlobal(pos));
                                });
}

bool TEditMenu::Build(QWidget *control)
{
    if (!control)
        return false;
    // The control owns the menu; when it is destroyed, FMenu turns null and the next Build makes
    // another.
    if (!FMenu)
        FMenu = new QMenu(control);
    FMenu->clear();
    TProxyClassLists &lists = TProxyClassLists::For(FControlClass);
    ClearActionList(lists.Actions());
    for (const TEditActionDef &row : EditActions)
        AddEditAction(lists.Actions(), row);
    FMenu->addActions(lists.Actions().Actions());
    // Separators alone make no menu.
    return std::any_of(FMenu->actions().cbegin(), FMenu->actions().cend(),
                       [](const QAction *action) { return !action->isSeparator(); });
}

void TEditMenu::AddEditAction(TActionList &list, const TEditActionDef &row)
{
    // A row with opEditNone is a separator and is added without asking the proxy.
    if (row.Op != opEditNone && !FProxy->CanOperate(row.Op))
        return;
    auto *action = new TEditAction(&list, FProxy);
    action->SetEditOp(row.Op);
    if (row.Op == opEditNone) {
        action->setSeparator(true);
    } else {
        action->setText(EditActionCaption(row.Caption));
        const TImageList &images = TProxyClassLists::For(FControlClass).Images();
        action->setIcon(images.Image(row.Icon));
        SetActionImageIndex(action, row.Icon);
        action->setShortcut(QKeySequence(row.ShortCut));
        // This holds the state at the time of building; it is current when the menu opens because
        // each request builds anew.
        action->setEnabled(FProxy->HasValue(row.Op));
    }
    list.Add(action);
}
