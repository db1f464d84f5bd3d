/*
 * Combines a line edit, a button and a calendar popup into one date field. Typed text arrives
 * through TakeTypedText() and calendar choices through Choose(), and both end in SetDate(), which
 * stores the date, rewrites the text and emits DateChanged only for a real change. The popup is
 * made at the first DropDown() and reused.
 */
#include "ui/CalendarPicker.h"

#include "ui/ControlEvents.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// Day, month and year separated by dots; a year of one or two digits lies in this century.
QDate ParseDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return {};
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const int day = parts[0].toInt(&dayOk);
    const int month = parts[1].toInt(&monthOk);
    int year = parts[2].toInt(&yearOk);
    // Years of one, two or four characters pass; "024" and "20245" are refused rather than guessed
    // at.
    if (!dayOk || !monthOk || !yearOk || parts[2].size() == 3 || parts[2].size() > 4)
        return {};
    // "5" becomes 2005 and "24" becomes 2024, while "0024" has four characters and stays the year
    // 24.
    if (parts[2].size() <= 2)
        year += 2000;
    // An impossible day such as 31.02.2024 gives an invalid QDate, which the caller checks for.
    return QDate(year, month, day);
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
    // A click on the button leaves the focus in the edit, so editingFinished need not fire before
    // the popup opens.
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(FButton, &QToolButton::clicked, this, &TCalendarPicker::DropDown);
    connect(FEdit, &QLineEdit::editingFinished, this, &TCalendarPicker::TakeTypedText);
}

void TCalendarPicker::SetDate(const QDate &date)
{
    // Reduces invalid dates to one empty value, so that clearing an empty field counts as no
    // change.
    const QDate value = date.isValid() ? date : QDate();
    const bool changed = value != FDate;
    FDate = value;
    // Runs even when the date is the same, so that a typed "1.2.24" turns into "01.02.2024".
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

// Empty text clears the date; text that is no date is replaced by the last valid one, without a
// signal.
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
        FCalendar->setFirstDayOfWeek(Qt::Monday);
        FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        FCalendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
        // clicked covers the mouse, activated the Enter key and the double click. If both arrive,
        // the second finds the same date and emits nothing.
        connect(FCalendar, &QCalendarWidget::clicked, this, &TCalendarPicker::Choose);
        connect(FCalendar, &QCalendarWidget::activated, this, &TCalendarPicker::Choose);
    }
    // Takes over text still being typed, so that the calendar opens on that date.
    TakeTypedText();
    FCalendar->setSelectedDate(FDate.isValid() ? FDate : QDate::currentDate());
    // The popup is a window of its own, so it needs screen coordinates: those of this widget's
    // lower left corner.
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
    // Closes first, so that receivers of DateChanged run with the popup already gone.
    CloseUp();
    SetDate(date);
    FEdit->setFocus(Qt::PopupFocusReason);
}

bool TCalendarPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEdit && event->type() == QEvent::FocusIn) {
        ForwardFocusIn(*this, *static_cast<QFocusEvent *>(event));
        // The event is passed on but not consumed; the edit must still see it to take the focus.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    // F4 or Alt+Down opens the calendar. The key is consumed, so the edit does not act on it as
    // well.
    if (watched == FEdit &&
        (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))) {
        DropDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
