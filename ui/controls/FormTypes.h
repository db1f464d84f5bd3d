#pragma once

#include "uicore/dialogs/Dialogs.Types.h"

#include <QEvent>
#include <QString>
#include <QWidget>

// What the program's forms share beyond the form manager itself: the events it posts, the close actions
// and the frame base class.

// The window states a look persists, as stored: 0 normal, 1 minimized, 2 maximized (full screen
// counts as maximized).
enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized,
};

// What closing a form does with it. A form chooses in its closeEvent with SetCloseAction (FormUtils);
// ignoring the close event stands for caNone.
enum TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize,
};

// A form that asks its user before it closes (about changes not yet saved). CloseQuery asks without
// closing: true when the form may close. A close that follows the agreement (MarkCloseAgreed, FormUtils)
// does not ask again.
class ICloseQuery
{
public:
    virtual bool CloseQuery() = 0;

protected:
    ~ICloseQuery() = default;
};

// The program's private events, numbered from QEvent::User on.
constexpr QEvent::Type AppEventType(int number)
{
    return QEvent::Type(QEvent::User + number);
}

// Posted to a started form and each of its frames at the next idle pass: the form was started with
// Command. The text is a copy: it stays valid whatever happens to the form or its look meanwhile.
class TStartNotice : public QEvent
{
public:
    static constexpr QEvent::Type EventType = AppEventType(30);
    explicit TStartNotice(QString command) : QEvent(EventType), Command(std::move(command)) {}
    const QString Command;
};

// Posted to every open form and its frames when the user-interface language changed to Locale.
class TLanguageNotice : public QEvent
{
public:
    static constexpr QEvent::Type EventType = AppEventType(34);
    explicit TLanguageNotice(quint32 locale) : QEvent(EventType), Locale(locale) {}
    const quint32 Locale;
};

// Posted to the form manager: start the look registered under Name again, with its last command. It
// carries the name, not the look: a look removed meanwhile is simply not found.
class TRestartNotice : public QEvent
{
public:
    static constexpr QEvent::Type EventType = AppEventType(31);
    explicit TRestartNotice(QString name) : QEvent(EventType), Name(std::move(name)) {}
    const QString Name;
};

// Posted to the form manager without payload: store the looks of all open forms in memory, or apply
// them again.
constexpr QEvent::Type StoreFormsEvent = AppEventType(32);
constexpr QEvent::Type RestoreFormsEvent = AppEventType(33);

// A frame: a part of a form with its own persisted look, kept in a sub-key named after its
// objectName. Frames made by the form manager are named after their class without the leading "T".
class TFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame(QWidget *parent = nullptr) : QWidget(parent) {}
};
