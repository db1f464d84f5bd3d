/*
 * Ties a line edit, an arrow button and a calendar popup, built on first use, to one stored date.
 * Typed text, a pick in the calendar and calls from code all end in SetDate, which stores the
 * value, rewrites the edit and emits DateChanged only for a real change. Text is parsed when
 * editing finishes or the popup is about to open, so until then the edit may show something other
 * than the stored date.
 */
#include "ui/controls/CalendarPicker.h"

#include "ui/controls/ControlEvents.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// Day, month and year separated by dots; a two-digit year lies in this century.
QDate ParseDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QString year = match.captured(3);
    // The pattern checks only digits and dots; QDate turns an impossible day such as 31.02.2026
    // into an invalid date, which the caller tests for. "14.12.26" gives the year 26 + 2000 =
    // 2026.
    return QDate(year.toInt() + (year.size() == 2 ? 2000 : 0), match.captured(2).toInt(),
                 match.captured(1).toInt());
}

} // namespace

TCalendarPicker::TCalendarPicker(QWidget *parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);
    FEdit->setPlaceholderText(QCoreApplication::translate("CalendarPicker", "Datum wählen"));
    FEdit->installEventFilter(this);
    FButton->setArrowType(Qt::DownArrow);
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(FButton, &QToolButton::clicked, this, &TCalendarPicker::DropDown);
    connect(FEdit, &QLineEdit::editingFinished, this, &TCalendarPicker::TakeTypedText);
}

void TCalendarPicker::SetDate(const QDate &date)
{
    // An invalid date is stored as the null date, so clearing a picker that is already empty
    // compares equal and emits nothing.
    const QDate value = date.isValid() ? date : QDate();
    const bool changed = value != FDate;
    FDate = value;
    // The text is rewritten even for an unchanged date, which turns a typed "1.2.26" into
    // "01.02.2026".
    ShowDate();
    if (changed)
        emit DateChanged(FDate);
}

void TCalendarPicker::SetTextHint(const QString &hint)
{
    FEdit->setPlaceholderText(hint);
}

void TCalendarPicker::ShowDate()
{
    FEdit->setText(FDate.isValid() ? FDate.toString(DateFormat) : QString());
}

void TCalendarPicker::TakeTypedText()
{
    const QString text = FEdit->text().trimmed();
    if (text.isEmpty()) {
        SetDate({});
        return;
    }
    const QDate typed = ParseDate(text);
    if (typed.isValid())
        SetDate(typed);
    else
        ShowDate();
}

void TCalendarPicker::DropDown()
{
    if (!isEnabled())
        return;
    if (!FCalendar) {
        // A frame, so that the calendar stands out from what lies below it.
        FPopup = new QFrame(this, Qt::Popup);
        FPopup->setFrameStyle(QFrame::Box | QFrame::Plain);
        auto *layout = new QVBoxLayout(FPopup);
        layout->setContentsMargins(1, 1, 1, 1);
        FCalendar = new QCalendarWidget(FPopup);
        layout->addWidget(FCalendar);
        FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // A double click raises both signals; the second Choose finds the popup hidden and the
        // date unchanged, so DateChanged is not emitted twice.
        connect(FCalendar, &QCalendarWidget::clicked, this, &TCalendarPicker::Choose);
        connect(FCalendar, &QCalendarWidget::activated, this, &TCalendarPicker::Choose);
    }
    // Typed text is settled first, so that the calendar opens on the date just typed. Without a
    // date it opens on today, which is not stored until the user picks it.
    TakeTypedText();
    FCalendar->setSelectedDate(FDate.isValid() ? FDate : QDate::currentDate());
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
}

void TCalendarPicker::CloseUp()
{
    if (IsDroppedDown())
        FPopup->hide();
}

bool TCalendarPicker::IsDroppedDown() const
{
    return FPopup && FPopup->isVisible();
}

void TCalendarPicker::Choose(const QDate &date)
{
    CloseUp();
    SetDate(date);
    FEdit->setFocus(Qt::PopupFocusReason);
}

bool TCalendarPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEdit && event->type() == QEvent::FocusIn) {
        ForwardFocusIn(*this, *static_cast<QFocusEvent *>(event));
        // Returning false lets the edit handle its own focus event too; the picker hears only a
        // copy.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (watched == FEdit &&
        (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))) {
        DropDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
