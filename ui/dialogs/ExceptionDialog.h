#pragma once

#include <QApplication>
#include <QString>

#include <exception>

class QWidget;

// The exception dialog: a message box with the application's name as caption, "Fehler" as its title,
// the message of error (text in front) and, as details, the messages of the inner exceptions and the
// symbolic stack trace. After it closes, error is added to the program-wide error report, which is
// saved at once. Main thread only.
void ShowExceptionDialog(const QString &text, const std::exception_ptr &error, QWidget *owner = nullptr);

// The program's application object. An exception that an event handler lets through goes to the
// application-wide exception handler, which it sets to ShowExceptionDialog, and the program goes on; one that
// escapes everything else ends in the error report before the process ends. Creates the first error report
// when constructed and loads the program's map at the first idle moment.
class TExceptionApplication : public QApplication
{
    Q_OBJECT

public:
    TExceptionApplication(int &argc, char **argv);
    ~TExceptionApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};
