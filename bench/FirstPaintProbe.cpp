// A library that the start-up benchmark preloads into the measuring program: once the first paint of
// the main window has ended it writes one line to the standard output, "painted" and the window's
// caption after a tab, so that the benchmark stops its clock there and sees which file the window
// showed. The program gives no such sign of its own, and a user has no use for one.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class TFirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->objectName() != QLatin1String("FormMain"))
            return false;
        qApp->removeEventFilter(this);
        // The event begins the window's paint pass, which paints every widget of it before the event
        // loop takes the next event: the line goes out then.
        QTimer::singleShot(0, this, [window = QPointer<QWidget>(window)] {
            const QByteArray caption = window ? window->windowTitle().toUtf8() : QByteArray();
            std::fprintf(stdout, "painted\t%s\n", caption.constData());
            std::fflush(stdout);
        });
        return false;
    }
};

void StartProbe()
{
    auto *probe = new TFirstPaint;
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
