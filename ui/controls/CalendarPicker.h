#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

// A date field that opens a month calendar below itself (its button, F4 or Alt+Down) and takes typed
// dates as "14.12.2026" (a two-digit year counts from 2000, an empty text means no date). Typed text
// counts when Enter is pressed or the focus leaves; text that is no date falls back to the date shown
// before. Without a date the field shows its hint.
class TCalendarPicker : public QWidget
{
    Q_OBJECT

public:
    explicit TCalendarPicker(QWidget *parent = nullptr);

    // Invalid while no date is chosen.
    QDate Date() const { return FDate; }
    void SetDate(const QDate &date);
    bool IsEmpty() const { return !FDate.isValid(); }
    void SetTextHint(const QString &hint);
    QLineEdit *Edit() const { return FEdit; }
    QToolButton *DropButton() const { return FButton; }
    // nullptr before it opens for the first time.
    QCalendarWidget *Calendar() const { return FCalendar; }

    void DropDown();
    void CloseUp();
    bool IsDroppedDown() const;

signals:
    // The date changed, by the user or by code.
    void DateChanged(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TakeTypedText();
    void ShowDate();
    void Choose(const QDate &date);

    QDate FDate;
    QLineEdit *FEdit;
    QToolButton *FButton;
    QFrame *FPopup = nullptr;
    QCalendarWidget *FCalendar = nullptr;
};
