/*
 * Paints an on/off switch on top of QAbstractButton, whose checked state is the only record of on
 * and off. The two captions feed both the size hint and the painting, so changing them asks for a
 * new layout as well as a repaint. TrackRect fixes where the track lies, and the knob, the caption
 * and the focus ring are all placed from it.
 */
#include "ui/controls/ToggleSwitch.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int TrackWidth = 40;
constexpr int TrackHeight = 20;
constexpr int CaptionGap = 8;

} // namespace

TToggleSwitch::TToggleSwitch(QWidget *parent)
    : QAbstractButton(parent), FCaptionOff(QCoreApplication::translate("ToggleSwitch", "Aus")),
      FCaptionOn(QCoreApplication::translate("ToggleSwitch", "Ein"))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TToggleSwitch::SetStateCaptions(const QString &off, const QString &on)
{
    FCaptionOff = off;
    FCaptionOn = on;
    updateGeometry();
    update();
}

QSize TToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int caption =
        std::max(metrics.horizontalAdvance(FCaptionOff), metrics.horizontalAdvance(FCaptionOn));
    // The wider caption counts, so the size stays the same when the switch turns over. A caption
    // of 30 pixels gives 40 + 4 + 8 + 30 = 82; two empty captions give 44.
    const int width = TrackWidth + 4 + (caption > 0 ? CaptionGap + caption : 0);
    return {width, std::max(TrackHeight, metrics.height()) + 4};
}

QRect TToggleSwitch::TrackRect() const
{
    return {2, (height() - TrackHeight) / 2, TrackWidth, TrackHeight};
}

void TToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    const bool on = isChecked();
    // The half-pixel inset centres the one-pixel outline on whole pixels; the track becomes 39 by
    // 19, from x 2.5 to 41.5.
    const QRectF track = QRectF(TrackRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const QColor ink = isEnabled() ? colors.color(QPalette::WindowText)
                                   : colors.color(QPalette::Disabled, QPalette::WindowText);
    const QColor fill =
        on ? (isEnabled() ? colors.color(QPalette::Highlight) : ink) : colors.color(QPalette::Base);
    painter.setPen(QPen(on ? fill : ink, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // Leaves four pixels around the knob: 19 - 8 = 11 across, starting at x 6.5 when off and 26.5
    // when on.
    const qreal knob = track.height() - 8;
    const qreal knobX = on ? track.right() - 4 - knob : track.left() + 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? colors.color(QPalette::HighlightedText) : ink);
    painter.drawEllipse(QRectF(knobX, track.top() + 4, knob, knob));

    const QString &caption = on ? FCaptionOn : FCaptionOff;
    const QRect text(TrackRect().right() + CaptionGap, 0, width() - TrackRect().right() - CaptionGap,
                     height());
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, caption);

    // A ring of the selection colour around the track, whatever the style does with focus frames.
    if (hasFocus()) {
        painter.setPen(QPen(colors.color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}
