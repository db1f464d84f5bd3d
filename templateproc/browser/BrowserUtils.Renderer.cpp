#include "templateproc/browser/BrowserUtils.Renderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <signal.h>

namespace {

const QByteArray FlagsVariable = QByteArrayLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
const QByteArray LimitSwitch = QByteArrayLiteral("--renderer-process-limit");

// How long EndRenderer waits for the engine to notice.
constexpr int EndTimeout = 5000;

QWebEnginePage *Keeper = nullptr;
bool KeeperEnded = false;

// The engine gives up its profile in a routine of the application's end; a page left then is reported
// as a fault. This routine is added after the engine's own (the keeper's creation started the engine),
// and the application calls the later ones first.
void ReleaseKeeper()
{
    delete Keeper;
    Keeper = nullptr;
}

} // namespace

void PrepareSharedRenderer()
{
    const QByteArray flags = qgetenv(FlagsVariable.constData());
    if (flags.contains(LimitSwitch))
        return;
    // Past the limit the engine places a new page in a renderer that runs already.
    qputenv(FlagsVariable.constData(), (flags + ' ' + LimitSwitch + "=1").trimmed());
}

void KeepSharedRenderer()
{
    PrepareSharedRenderer();
    if (Keeper && !KeeperEnded)
        return;
    const bool first = !Keeper;
    delete Keeper;
    Keeper = new QWebEnginePage();
    KeeperEnded = false;
    QObject::connect(Keeper, &QWebEnginePage::renderProcessTerminated, Keeper, [] { KeeperEnded = true; });
    // Not waited for: the renderer starts while the caller goes on.
    Keeper->setUrl(QUrl(QStringLiteral("about:blank")));
    if (first)
        qAddPostRoutine(ReleaseKeeper);
}

void EndRenderer(QWebEnginePage &page)
{
    const qint64 pid = page.renderProcessPid();
    if (pid <= 0)
        return;
    // The keeper hears of the end in its own time, which may come after the next control was made.
    if (Keeper && Keeper->renderProcessPid() == pid)
        KeeperEnded = true;
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    QTimer::singleShot(EndTimeout, &loop, &QEventLoop::quit);
    // A renderer that does not answer cannot be asked to stop.
    if (::kill(pid_t(pid), SIGKILL) == 0)
        loop.exec();
}
