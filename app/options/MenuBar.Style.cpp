/*
 * Shows menu bar items that have both an icon and a text with the two side by side, and leaves all
 * other drawing and measuring to the base style. Both overrides select their items through
 * WithPictureAndCaption, so an item that is drawn this way was also measured this way. The gap and
 * the text measurement must stay the same in both, or the caption no longer fits its item.
 */
#include "app/options/MenuBar.Style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
// Between the picture and the caption.
constexpr int Gap = 4;

// Null for other option types and for items lacking icon or text; both callers then pass the call
// on unchanged.
const QStyleOptionMenuItem *WithPictureAndCaption(const QStyleOption *option)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    return item && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
}
} // namespace

// Giving the style's name makes the proxy create a base of its own; handed the application's style
// object, it would take ownership of it. The parent frees this style, as a widget does not own the
// style set on it.
TMenuBarStyle::TMenuBarStyle(QObject *parent) : QProxyStyle(QApplication::style()->name())
{
    setParent(parent);
}

void TMenuBarStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    const QStyleOptionMenuItem *item = element == CE_MenuBarItem ? WithPictureAndCaption(option) : nullptr;
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base draws the item's frame and highlight; picture and caption are placed here side by side.
    QStyleOptionMenuItem frame = *item;
    // Emptied on a copy, otherwise the base would paint its own picture or text beneath ours.
    frame.icon = QIcon();
    frame.text.clear();
    QProxyStyle::drawControl(element, &frame, painter, widget);

    const int size = pixelMetric(PM_SmallIconSize, option, widget);
    // Measured with the mnemonic flag, so the "&" in "&Datei" adds no width.
    const int textWidth = item->fontMetrics.size(Qt::TextShowMnemonic, item->text).width();
    // Centres picture, gap and caption as one block: in an item at 10 with width 100, picture 16
    // and text 40, the spare 40 is halved, so the picture starts at 30 and the text at 50.
    const int left = item->rect.left() + (item->rect.width() - size - Gap - textWidth) / 2;
    const QIcon::Mode mode = item->state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
    // The device pixel ratio keeps the picture sharp on scaled screens.
    const QPixmap pixmap = item->icon.pixmap(QSize(size, size), painter->device()->devicePixelRatio(), mode);
    drawItemPixmap(painter, QRect(left, item->rect.top(), size, item->rect.height()), Qt::AlignCenter,
                   pixmap);
    int flags =
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    // Hides the underline where the style does not want it; the "&" itself is still left out.
    if (!styleHint(SH_UnderlineShortcut, item, widget))
        flags |= Qt::TextHideMnemonic;
    const QRect textRect(left + size + Gap, item->rect.top(), textWidth, item->rect.height());
    drawItemText(painter, textRect, flags, item->palette, item->state & State_Enabled, item->text,
                 QPalette::ButtonText);
}

QSize TMenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                      const QWidget *widget) const
{
    const QStyleOptionMenuItem *item = type == CT_MenuBarItem ? WithPictureAndCaption(option) : nullptr;
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The menu bar measured the picture alone.
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    // A picture of 16 by 16 and a text of 40 by 15 give 60 by 16, to which the base adds its
    // margins.
    const QSize both(size.width() + Gap + text.width(), std::max(size.height(), text.height()));
    return QProxyStyle::sizeFromContents(type, option, both, widget);
}
