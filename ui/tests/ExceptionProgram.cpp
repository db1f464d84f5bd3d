// A small program with the exception hook: it raises an exception with an inner one, either from an
// event handler ("event", the default) or past everything ("uncaught"). In the first case it closes
// the exception dialog itself and prints what the dialog showed:
//   TITLE <title>\nMESSAGE <message>\nDETAILS <details, one line each>
#include "foundation/base/Global.h"
#include "ui/dialogs/ExceptionDialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

[[gnu::noinline]] void ReadBox()
{
    throw EMorvellant(QStringLiteral("Box antwortet nicht"));
}

[[gnu::noinline]] void Measure()
{
    try {
        ReadBox();
    } catch (...) {
        throw EMorvellant(QStringLiteral("Messung fehlgeschlagen"), std::current_exception());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quarnetix"));
    TExceptionApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("uncaught"))
        Measure();

    bool closed = false;
    QTimer::singleShot(0, &app, [] { Measure(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            const QStringList message = box->informativeText().split(QLatin1Char('\n'));
            std::printf("TITLE %s\nMESSAGE %s\n", qPrintable(box->text()), qPrintable(message.first()));
            for (const QString &line : message.mid(1))
                std::printf("CAUSE %s\n", qPrintable(line));
            for (const QString &line : box->detailedText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                std::printf("DETAILS %s\n", qPrintable(line));
            std::fflush(stdout);
            box->accept();
            closed = true;
        } else if (closed) {
            app.quit();
        }
    });
    poll.start(20);
    return app.exec();
}
