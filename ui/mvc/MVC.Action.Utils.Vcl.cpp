/*
 * Builds the operation menus of views and draws their pictures. GetPopupMenu is meant to come
 * first: it claims the view's context menu and hands out a QMenu, which BuildPopupMenu then fills,
 * as often as needed, from an action list. The two meet in the menu's parent widget, which is the
 * view that also receives the short-cuts. The pictures are painted once and found by the
 * operation's text.
 */
#include "ui/mvc/MVC.Action.Utils.Vcl.h"

#include "ui/controls/ImageList.Types.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

const char *const ImageNameProperty = "ImageName";

// One picture: a glyph in the operation's colour on a transparent 16 x 16 square.
QPixmap Glyph(const QColor &color, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be filled before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return pixmap;
}

// The downward arrow is the upward one mirrored at y = 8: the tip moves from 2 to 14, the base
// from 9 to 7 and the end of the shaft from 14 to 2.
QPixmap Arrow(bool up)
{
    return Glyph(QColor(0x20, 0x60, 0xc0), [up](QPainter &p) {
        // Glyph sets no brush, so the head would stay an outline without this.
        p.setBrush(QColor(0x20, 0x60, 0xc0));
        const QPolygonF head =
            up ? QPolygonF({{8, 2}, {14, 9}, {2, 9}}) : QPolygonF({{8, 14}, {14, 7}, {2, 7}});
        p.drawPolygon(head);
        p.drawLine(QPointF(8, up ? 9 : 7), QPointF(8, up ? 14 : 2));
    });
}

} // namespace

const TImageList &TActionUtils::OperationImages()
{
    // Painted at the first call and not at program start, because a QPixmap needs the application
    // object.
    static const TImageList images = [] {
        const QColor green(0x20, 0x90, 0x30), red(0xc0, 0x20, 0x20), grey(0x70, 0x70, 0x70),
            blue(0x20, 0x60, 0xc0);
        TImageList list(true);
        // The text beside each picture is the key that BuildPopupMenu looks up, so it must match
        // the operation's text letter for letter.
        list.Add(Glyph(green, [](QPainter &p) { p.drawLine(8, 2, 8, 14), p.drawLine(2, 8, 14, 8); }),
                 QStringLiteral("Insert"));
        list.Add(Glyph(red, [](QPainter &p) { p.drawLine(3, 3, 13, 13), p.drawLine(13, 3, 3, 13); }),
                 QStringLiteral("Delete"));
        list.Add(Glyph(red, [](QPainter &p) { p.drawLine(2, 8, 14, 8); }), QStringLiteral("Remove"));
        list.Add(
            Glyph(grey, [](QPainter &p) { p.drawEllipse(QRectF(3, 3, 10, 10)), p.drawLine(5, 11, 11, 5); }),
            QStringLiteral("Disable"));
        list.Add(Glyph(green,
                       [](QPainter &p) {
                           p.drawPolyline(QPolygonF({{2, 8}, {6, 13}, {14, 3}}));
                       }),
                 QStringLiteral("Enable"));
        list.Add(Glyph(blue,
                       [](QPainter &p) {
                           // Qt counts arcs in sixteenths of a degree, counter-clockwise from
                           // three o'clock: the arc starts at the top and runs 270 degrees,
                           // leaving the upper right quarter open for the arrow head.
                           p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
                           p.drawPolyline(QPolygonF({{5, 1}, {8, 3}, {5, 6}}));
                       }),
                 QStringLiteral("Reset"));
        list.Add(Glyph(blue, [](QPainter &p) { p.drawLine(3, 13, 13, 3), p.drawLine(2, 14, 5, 14); }),
                 QStringLiteral("Rename"));
        list.Add(Glyph(green,
                       [](QPainter &p) {
                           p.drawLine(2, 13, 14, 13);
                           p.drawLine(8, 2, 8, 10), p.drawLine(4, 6, 12, 6);
                       }),
                 QStringLiteral("Append"));
        list.Add(Glyph(blue,
                       [](QPainter &p) {
                           p.drawPolyline(QPolygonF({{2, 5}, {13, 5}, {10, 2}}));
                           p.drawPolyline(QPolygonF({{14, 11}, {3, 11}, {6, 14}}));
                       }),
                 QStringLiteral("Replace"));
        list.Add(
            Glyph(blue, [](QPainter &p) { p.drawRect(QRectF(2, 2, 8, 8)), p.drawRect(QRectF(6, 6, 8, 8)); }),
            QStringLiteral("Dublic"));
        list.Add(Glyph(red,
                       [](QPainter &p) {
                           p.drawRect(QRectF(3, 4, 10, 10));
                           p.drawLine(2, 2, 14, 2), p.drawLine(6, 7, 6, 11), p.drawLine(10, 7, 10, 11);
                       }),
                 QStringLiteral("Erase"));
        list.Add(Arrow(true), QStringLiteral("MoveUp"));
        list.Add(Arrow(false), QStringLiteral("MoveDn"));
        list.Add(Glyph(blue,
                       [](QPainter &p) {
                           p.drawLine(8, 2, 8, 10), p.drawPolyline(QPolygonF({{4, 7}, {8, 11}, {12, 7}}));
                           p.drawLine(2, 14, 14, 14);
                       }),
                 QStringLiteral("SaveAs"));
        return list;
    }();
    return images;
}

bool TActionUtils::BuildPopupMenu(QMenu *popupMenu, TActionList &actionList, const TBuidActions &buildActions,
                                  const TOpFromAction &opFromAction)
{
    if (!popupMenu)
        return false;
    // Emptied first, so that a rebuild does not add to the entries of the last one.
    popupMenu->clear();
    buildActions(actionList);
    const TImageList &images = OperationImages();
    QWidget *view = popupMenu->parentWidget();
    for (QAction *action : actionList.Actions()) {
        // Must come before the menu uses the action, since opFromAction may still name it.
        const QString imageName = TOperationStrings::AsString(opFromAction(action));
        action->setProperty(ImageNameProperty, imageName);
        const int image = images.IndexOfName(imageName);
        // An operation without a picture gives a negative index, and the action keeps the icon it
        // had.
        if (image >= 0)
            action->setIcon(images.Image(image));
        // The menu's style would print a separator's text ("-") beside its line.
        if (action->isSeparator())
            action->setText({});
        popupMenu->addAction(action);
        // A menu that is not open takes no short-cuts: the view holds the actions for them, for itself
        // alone, so that keys typed into its label editor stay with the editor.
        if (view && !action->shortcut().isEmpty()) {
            action->setShortcutContext(Qt::WidgetShortcut);
            // Adding the same action again on a later rebuild moves it within the view's actions
            // and does not double it.
            view->addAction(action);
        }
    }
    return !popupMenu->actions().isEmpty();
}

QMenu *TActionUtils::GetPopupMenu(QWidget *view, const TContextPopup &contextPopup)
{
    // This is also the state that a successful call leaves behind, so a second call for the same
    // view answers nullptr.
    if (view->contextMenuPolicy() == Qt::CustomContextMenu)
        return nullptr;
    // The empty name matches a menu of any name, but menus of nested widgets are not considered.
    auto *menu = view->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    if (menu && !menu->actions().isEmpty())
        return nullptr;
    if (!menu) {
        menu = new QMenu(view);
        menu->setObjectName(QStringLiteral("PopupMenu"));
    }
    // Qt emits customContextMenuRequested under this policy alone.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in its viewport.
    auto *area = qobject_cast<QAbstractScrollArea *>(view);
    // The menu is the context object, so the connection ends with it; contextPopup is held as a
    // copy.
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, area, contextPopup](QPoint pos) {
                         // With a header 20 pixels high above the viewport, the point (5, 3)
                         // becomes (5, 23) in the view.
                         contextPopup(area ? area->viewport()->mapTo(view, pos) : pos);
                     });
    return menu;
}
