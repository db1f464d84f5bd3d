// A program with a main window and one registered window "Tool", run one process after the other by
// the form tests over the same user hive. After the first idle pass it reports how it found the tool
// window ("START open x y w h" or "START closed"), then acts as its argument says:
//   user    opens the tool window ("SHOWN x y w h" as restored), moves and sizes it, and closes it as
//           its user does; then ends
//   exit    opens the tool window the same way, moves and sizes it, and ends with it open: the main
//           window closes it on the way out
//   report  ends at once
#include "ui/controls/FormManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

const QString Tool = QStringLiteral("Tool");

void Say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString Bounds(const QWidget *form)
{
    return QStringLiteral("%1 %2 %3 %4").arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height());
}

// Calls then once done answers true, looking again on every turn of the event loop.
void When(const std::function<bool()> &done, const std::function<void()> &then)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, done, then] {
        if (!done())
            return;
        poll->deleteLater();
        then();
    });
    poll->start(5);
}

class TMainWindow : public QMainWindow
{
public:
    TMainWindow()
    {
        setObjectName(QStringLiteral("MainForm"));
        TFormManager::Create(QStringLiteral("Main"), this,
                             QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TFormManager::Instance()->AddForm(Tool, TFormManager::FormClassOf<QWidget>(), true);
    }

protected:
    // As the program's main window does at its end: the forms still open are closed through the
    // manager, so that they reopen at the next start.
    void closeEvent(QCloseEvent *) override
    {
        TFormManager::Instance()->HandleForms([this](TFormLook &look) {
            if (look.Form() && look.Form() != this && look.Form()->isVisible())
                look.CloseForm();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    TMainWindow main;
    main.show();
    TFormManager *manager = TFormManager::Instance();
    TFormLook &tool = manager->FormLook(Tool);

    const auto place = [&tool](const QPoint &pos, const QSize &size, const std::function<void()> &then) {
        if (!tool.Form())
            tool.Start(QString());
        Say(QStringLiteral("SHOWN ") + Bounds(tool.Form()));
        tool.Form()->move(pos);
        tool.Form()->resize(size);
        When([&tool, pos, size] { return tool.Form()->pos() == pos && tool.Form()->size() == size; }, then);
    };

    When([manager] { return manager->Loaded(); },
         [&] {
             Say(tool.Form() ? QStringLiteral("START open ") + Bounds(tool.Form())
                             : QStringLiteral("START closed"));
             if (mode == QLatin1String("user"))
                 place(QPoint(123, 77), QSize(321, 211), [&] {
                     tool.Form()->close();
                     When([&tool] { return !tool.Form(); }, [&main] { main.close(); });
                 });
             else if (mode == QLatin1String("exit"))
                 place(QPoint(140, 90), QSize(300, 200), [&main] { main.close(); });
             else
                 main.close();
         });
    return app.exec();
}
