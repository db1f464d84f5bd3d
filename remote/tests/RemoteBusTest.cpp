// The automation server on the session bus, called with gdbus and Python as other programs call it,
// while this process serves it from its event loop.
#include "remote/Remote.Bus.h"
#include "testsupport/WaitFor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TRun
{
    int Code = -1;
    QString Out;
    QString Err;
};

// A program run to its end while this thread serves the bus.
// The loop waits for events meanwhile, as the program's does: each call is served as it comes.
TRun RunToEnd(const QString &program, const QStringList &arguments, int limitMs = 60000)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    TRun run;
    if (process.state() != QProcess::NotRunning)
        return run;
    run.Code = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.Err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return run;
}

class RemoteBus : public testing::Test
{
protected:
    RemoteBus() : server(Service(), [] { return 0; })
    {
        form.setObjectName(QStringLiteral("Form1"));
        edit = new QLineEdit(&form);
        edit->setObjectName(QStringLiteral("Edit1"));
        auto *modal = new QAction(&form);
        modal->setObjectName(QStringLiteral("ActionModal"));
        QObject::connect(modal, &QAction::triggered, &form, [this] {
            QDialog dialog(&form);
            dialog.setObjectName(QStringLiteral("FormModal"));
            // A client that failed would leave the dialog open, and the test waiting below it for
            // ever: the dialog gives up after a while.
            QTimer::singleShot(30000, &dialog, &QDialog::reject);
            result = dialog.exec();
        });
        TModalActions::Add(modal);
    }

    static QString Service() { return QStringLiteral("MorvBus%1").arg(QCoreApplication::applicationPid()); }

    // gdbus call on the server; the last line of a script of calls in one client is what Python does.
    TRun Gdbus(const QString &path, const QString &method, const QStringList &arguments)
    {
        return RunToEnd(QStringLiteral("gdbus"),
                        QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                    QStringLiteral("--dest"), server.BusName(),
                                    QStringLiteral("--object-path"), path, QStringLiteral("--method"),
                                    QStringLiteral("com.quarnetix.Remote.") + method} +
                            arguments);
    }
    // A Python client's lines after it took a remote object into "remote".
    TRun Python(const QString &lines)
    {
        const QString script = QStringLiteral("import dbus, sys\n"
                                              "bus = dbus.SessionBus()\n"
                                              "root = bus.get_object('%1', '/Remote')\n"
                                              "path = root.Create(dbus_interface='com.quarnetix.Remote')\n"
                                              "remote = dbus.Interface(bus.get_object('%1', path), "
                                              "'com.quarnetix.Remote')\n")
                                   .arg(server.BusName()) +
                               lines;
        return RunToEnd(QStringLiteral(MORV_PYTHON3), {QStringLiteral("-c"), script});
    }

    QWidget form;
    QLineEdit *edit;
    std::optional<int> result;
    TRemoteServer server;
};

TEST_F(RemoteBus, EachClientGetsItsOwnObjectWhichEndsWithItsReleaseOrItsLeaving)
{
    ASSERT_TRUE(server.Registered());
    EXPECT_EQ(RemoteBusName(QStringLiteral("Morvellant-2")),
              QStringLiteral("com.quarnetix.Morvellant-2.Remote"));
    const TRun created = Gdbus(QStringLiteral("/Remote"), QStringLiteral("Create"), {});
    ASSERT_EQ(created.Code, 0) << created.Err.toStdString();
    const QString path =
        QRegularExpression(QStringLiteral("'(/Remote/\\d+)'")).match(created.Out).captured(1);
    ASSERT_FALSE(path.isEmpty()) << created.Out.toStdString();
    // gdbus left the bus after its call: its object went with it.
    EXPECT_TRUE(WaitFor([&] { return server.ClientCount() == 0; }));
    const TRun stranger =
        Gdbus(path, QStringLiteral("ExecAction"), {QStringLiteral("Form1"), QStringLiteral("X")});
    EXPECT_NE(stranger.Code, 0);

    const TRun client = Python(QStringLiteral("remote.SetControl('Form1', 'Edit1', 'über den Bus')\n"
                                              "print(remote.GetControl('Form1', 'Edit1'))\n"
                                              "remote.Release()\n"
                                              "try:\n"
                                              "    remote.GetControl('Form1', 'Edit1')\n"
                                              "except dbus.DBusException as e:\n"
                                              "    print(e.get_dbus_name())\n"));
    ASSERT_EQ(client.Code, 0) << client.Err.toStdString();
    const QStringList lines = client.Out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("über den Bus"));
    EXPECT_EQ(lines.value(1), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")) << "released";
    EXPECT_EQ(edit->text(), QStringLiteral("über den Bus"));
    EXPECT_EQ(server.ClientCount(), 0u);
}

TEST_F(RemoteBus, FailuresAreErrorRepliesWithTheirTextAndAModalActionAnswersBeforeItsDialog)
{
    const TRun client =
        Python(QStringLiteral("for call in (lambda: remote.GetControl('Form1', 'EditName'), lambda: "
                              "remote.CloseDialog('X', 'Vielleicht')):\n"
                              "    try:\n"
                              "        call()\n"
                              "    except dbus.DBusException as e:\n"
                              "        print(e.get_dbus_name() + ': ' + e.get_dbus_message())\n"
                              "remote.ExecAction('Form1', 'ActionModal')\n"
                              "remote.CloseForm('FormModal', 'ok')\n"
                              "print('closed')\n"));
    ASSERT_EQ(client.Code, 0) << client.Err.toStdString();
    const QStringList lines = client.Out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << client.Out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("com.quarnetix.Remote.Error: Control \"EditName\" not found"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("com.quarnetix.Remote.Failed: ")))
        << lines[1].toStdString();
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QDialog::Accepted);
}

} // namespace
