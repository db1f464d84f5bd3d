/*
 * Keeps the whole text in the label and shortens it only while painting, so the size hint, the cut
 * test and the tip all work from the full text().
 */
#include "serieswindows/Series.StatusPanel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

TStatusPanel::TStatusPanel(QWidget *parent) : QLabel(parent)
{
    // Never wider than its text or its width need: the room left goes to the panels beside it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void TStatusPanel::SetWidth(int width)
{
    FWidth = std::max(0, width);
    // The layout asks for the hints again only after this call.
    updateGeometry();
}

QSize TStatusPanel::sizeHint() const
{
    const QSize text = QLabel::sizeHint();
    return {std::max(FWidth, text.width()), text.height()};
}

QSize TStatusPanel::minimumSizeHint() const
{
    // Leaves the text's width out, so that a layout can shrink the panel below its text down to
    // FWidth.
    return {FWidth, QLabel::minimumSizeHint().height()};
}

bool TStatusPanel::Cut() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool TStatusPanel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    if (Cut())
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
    else
        QToolTip::hideText();
    // Answered here in both cases, so QLabel's own tip handling never runs.
    return true;
}

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
