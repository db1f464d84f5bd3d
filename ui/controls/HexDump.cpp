/*
 * Lays bytes out as fixed-width text lines, scrolls through them and paints the ones in view.
 * Changes to the data, the columns, the font or the size lead to UpdateLayout, which derives the
 * bytes per line, the line count and the scroll bar's range. The scroll bar owns the scroll
 * position: SetTopLine only moves the bar, and scrollContentsBy copies its value to FTopLine. The
 * keys and the mouse go through SetCurrentLine, which clamps the line and scrolls when needed.
 * Painting takes its text from AddressText, HexText and CharText, whose character positions it
 * relies on.
 */
#include "ui/controls/HexDump.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

const char HexDigits[] = "0123456789ABCDEF";
// The wheel distance of one notch.
constexpr int WheelStep = 120;

} // namespace

THexDump::THexDump(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A bar that came and went with the line count would change the viewport's width, and with it
    // the bytes per line that the line count depends on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    verticalScrollBar()->setSingleStep(1);
    resize(300, 200);
    UpdateMetrics();
}

QSize THexDump::sizeHint() const
{
    return {300, 200};
}

// The scroll position and the current line are kept and only clamped to the new line count, so
// longer or equal data does not jump back to the start.
void THexDump::SetData(const QByteArray &data)
{
    FData = data;
    UpdateLayout();
    viewport()->update();
}

void THexDump::SetAddress(qint32 address)
{
    FAddress = address;
    viewport()->update();
}

void THexDump::SetAddrDigits(int digits)
{
    // Sixteen digits hold any 64-bit number, the type AddressText counts in.
    FAddrDigits = std::clamp(digits, 0, 16);
    UpdateLayout();
    viewport()->update();
}

// The column widths decide the bytes per line, so a column shown or hidden lays the lines out anew.
void THexDump::SetShowAddress(bool show)
{
    FShowAddress = show;
    UpdateLayout();
    viewport()->update();
}

void THexDump::SetShowCharacters(bool show)
{
    FShowCharacters = show;
    UpdateLayout();
    viewport()->update();
}

void THexDump::SetBorder(TBorderStyle border)
{
    FBorder = border;
    setFrameStyle(border == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    UpdateLayout();
}

void THexDump::SetColor(const QColor &color)
{
    FColor = color;
    viewport()->update();
}

void THexDump::SetFileColor(int index, const QColor &color)
{
    FFileColors[index] = color;
    viewport()->update();
}

void THexDump::SetPanelLook()
{
    QFont screenFont(QStringLiteral("Liberation Mono"), 10);
    screenFont.setStyleHint(QFont::Monospace);
    // A changed font raises FontChange, and changeEvent then measures the cells again, so no call
    // of UpdateMetrics is needed here.
    setFont(screenFont);
    SetBorder(bsNone);
    SetAddressColor(QColor(0, 0, 255));
    SetAnsiCharColor(QColor(128, 0, 0));
}

void THexDump::SetTopLine(int line)
{
    // The scroll bar's range is the lines; scrollContentsBy takes its value over.
    verticalScrollBar()->setValue(std::clamp(line, 0, std::max(FLineCount - 1, 0)));
}

void THexDump::SetCurrentLine(int line)
{
    // Without data the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; max keeps it at 0.
    FCurrentLine = std::clamp(line, 0, std::max(FLineCount - 1, 0));
    if (FCurrentLine < FTopLine)
        SetTopLine(FCurrentLine);
    else if (FCurrentLine >= FTopLine + FVisibleLines - 2)
        SetTopLine(FCurrentLine - FVisibleLines + 2);
}

QByteArray THexDump::LineBytes(int line) const
{
    if (line < 0 || line >= FLineCount)
        return {};
    // Widening before the multiplication keeps the offset from overflowing int. The last line
    // comes out shorter when the data ends within it.
    return FData.mid(qsizetype(line) * FBytesPerLine, FBytesPerLine);
}

QString THexDump::AddressText(int line) const
{
    if (!HasAddressColumn() || line < 0 || line >= FLineCount)
        return {};
    // Going through quint32 first keeps a negative address from being sign-extended: -16 counts as
    // FFFFFFF0. With 16 bytes per line, the next line is then 100000000, nine digits, because the
    // padding never cuts a longer number.
    const quint64 address = quint64(quint32(FAddress)) + quint64(line) * quint64(FBytesPerLine);
    return QString::number(address, 16).toUpper().rightJustified(FAddrDigits, QLatin1Char('0')) +
           QLatin1Char(':');
}

QString THexDump::HexText(int line) const
{
    // Each byte gives two digits with a space between bytes and none at the end, so byte i starts
    // at character 3 * i, where paintEvent cuts it out.
    QString text;
    for (const char byte : LineBytes(line)) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1Char(HexDigits[(uchar(byte) >> 4) & 0x0F]);
        text += QLatin1Char(HexDigits[uchar(byte) & 0x0F]);
    }
    return text;
}

QString THexDump::CharText(int line) const
{
    QString text;
    for (const char byte : LineBytes(line))
        text += uchar(byte) >= 32 && uchar(byte) <= 126 ? QLatin1Char(byte) : QLatin1Char('.');
    return text;
}

void THexDump::UpdateMetrics()
{
    const QFontMetrics metrics(font());
    // The added pixels also keep both sizes above zero, which UpdateLayout needs because it
    // divides by them.
    FItemHeight = metrics.height() + 2;
    FItemWidth = metrics.horizontalAdvance(QLatin1Char('D')) + 1;
    UpdateLayout();
}

void THexDump::UpdateLayout()
{
    const QSize client = viewport()->size();
    FVisibleLines = client.height() / FItemHeight + 1;
    const int cells = client.width() / FItemWidth - AddressCells();
    // A byte takes three cells in the hexadecimal column and one more in the character column. At
    // 640 pixels, cells of 9 and 8 address digits, 71 - 10 = 61 cells remain, and 61 / 4 gives 15
    // bytes. A viewport too narrow for one byte still gets 1, so the next division is valid.
    FBytesPerLine = std::clamp(cells / (FShowCharacters ? 4 : 3), 1, 16);
    // Rounds up for a partly filled last line: 33 bytes at 16 per line give 3 lines.
    FLineCount = int((FData.size() + FBytesPerLine - 1) / FBytesPerLine);
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(std::max(FVisibleLines - 1, 1));
    // The last line can be scrolled up to the top. If the range shrinks below the current value,
    // the bar corrects itself and FTopLine follows through scrollContentsBy.
    bar->setRange(0, std::max(FLineCount - 1, 0));
    FCurrentLine = std::clamp(FCurrentLine, 0, std::max(FLineCount - 1, 0));
}

void THexDump::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        viewport()->update();
    }
}

void THexDump::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateLayout();
}

void THexDump::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.fillRect(event->rect(), FColor);
    const int hexLeft = AddressCells() * FItemWidth;
    const int charLeft = hexLeft + 3 * FBytesPerLine * FItemWidth;
    const int first = event->rect().top() / FItemHeight;
    const int last = std::min(event->rect().bottom() / FItemHeight, FVisibleLines - 1);
    for (int row = first; row <= last; ++row) {
        const int line = FTopLine + row;
        const QByteArray bytes = LineBytes(line);
        if (bytes.isEmpty())
            break;
        const int top = row * FItemHeight;
        const auto draw = [&](int left, int cells, const QString &text) {
            painter.drawText(QRect(left, top, cells * FItemWidth, FItemHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
        };
        if (HasAddressColumn()) {
            painter.setPen(FFileColors[0]);
            draw(0, AddressCells(), AddressText(line));
        }
        painter.setPen(FFileColors[1]);
        const QString hex = HexText(line);
        // Each byte is drawn in its own cells because a cell is a pixel wider than the letter
        // measured; one long string would drift away from the columns.
        for (int i = 0; i < bytes.size(); ++i)
            draw(hexLeft + 3 * i * FItemWidth, 3, hex.mid(3 * i, 2));
        if (FShowCharacters) {
            painter.setPen(FFileColors[2]);
            const QString chars = CharText(line);
            for (int i = 0; i < chars.size(); ++i)
                draw(charLeft + i * FItemWidth, 1, chars.mid(i, 1));
        }
    }
}

void THexDump::scrollContentsBy(int, int dy)
{
    // Must be taken over before the viewport moves, since the painting that follows counts its
    // lines from FTopLine.
    FTopLine = verticalScrollBar()->value();
    // One line: the drawn lines move and only the uncovered one is painted.
    if (dy == 1 || dy == -1)
        viewport()->scroll(0, dy * FItemHeight);
    else
        viewport()->update();
}

void THexDump::wheelEvent(QWheelEvent *event)
{
    // Small deltas add up until they make a line: three steps of 50 give 150, which scrolls one
    // line and leaves 30. The division truncates towards zero, so it works alike in both
    // directions.
    FWheelRest += event->angleDelta().y();
    const int lines = FWheelRest / WheelStep;
    FWheelRest -= lines * WheelStep;
    SetTopLine(FTopLine - lines);
    event->accept();
}

void THexDump::keyPressEvent(QKeyEvent *event)
{
    // The target may run past either end; SetCurrentLine clamps it.
    int line = FCurrentLine;
    switch (event->key()) {
    case Qt::Key_PageUp:
        line -= FVisibleLines;
        break;
    case Qt::Key_PageDown:
        line += FVisibleLines;
        break;
    case Qt::Key_End:
        line = FLineCount - 1;
        break;
    case Qt::Key_Home:
        line = 0;
        break;
    case Qt::Key_Up:
        --line;
        break;
    case Qt::Key_Down:
        ++line;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (FLineCount > 0)
        SetCurrentLine(line);
}

void THexDump::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A click below the last line selects the last line, through the same clamping.
    SetCurrentLine(FTopLine + int(event->position().y()) / FItemHeight);
}
