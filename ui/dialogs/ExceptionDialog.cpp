/*
 * Shows an exception in a message box and then records it. The application object installs that
 * box as the handler at construction, and its notify feeds the handler with exceptions from event
 * handlers.
 */
#include "ui/dialogs/ExceptionDialog.h"

#include "foundation/diagnostics/ExceptionHook.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

void ShowExceptionDialog(const QString &text, const std::exception_ptr &error, QWidget *owner)
{
    const TExceptionTexts texts = ExceptionDialogTexts(text, error);
    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setIcon(QMessageBox::Critical);
    box.setText(QCoreApplication::translate("ExceptionDialog", "Fehler"));
    box.setInformativeText(texts.Message);
    box.setDetailedText(texts.Details);
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    RecordException(error);
}

TExceptionApplication::TExceptionApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InitExceptionHook();
    SetApplicationExceptionHandler(
        [](const std::exception_ptr &error) { ShowExceptionDialog(QString(), error); });
    // Delayed to the event loop, so that construction does not wait for the map.
    QTimer::singleShot(0, this, [] { LoadMapFile(); });
}

TExceptionApplication::~TExceptionApplication()
{
    // The handler goes before the hook it was installed after.
    SetApplicationExceptionHandler({});
    DoneExceptionHook();
}

bool TExceptionApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Stops the exception here, before it unwinds through Qt's event loop; false reports the
        // event as not handled.
        HandleApplicationException(std::current_exception());
        return false;
    }
}
