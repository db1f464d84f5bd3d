#pragma once

#include "foundation/registry/tests/TempHives.h"
#include "testsupport/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// The built program as a user starts it: offscreen, on a session bus of this test alone (so that tests
// running side by side never meet each other's instances), with the user and machine hives, the
// common data and the home folders of this test. The program sets itself up; the test only drives it
// from outside, over the DDE topic "System" and its command line, as another program would.
class TRunningProgram
{
public:
    // users: whom the test's bus lets in, this user only or every user of the machine.
    explicit TRunningProgram(TPrivateBus::TUsers users = TPrivateBus::TUsers::Own);
    ~TRunningProgram();
    TRunningProgram(const TRunningProgram &) = delete;
    TRunningProgram &operator=(const TRunningProgram &) = delete;

    // Starts an instance with the arguments, offscreen or on the X display given; the first one started
    // is the one the DDE calls reach.
    QProcess &Start(const QStringList &arguments, const QString &display = QString());
    // A variable of the environment the instances started from now on get, beside the test's own; the
    // preloaded libraries (LD_PRELOAD) and the sanitizer's options (ASAN_OPTIONS) add to the test's own.
    void SetVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    // Waits until the first instance serves its DDE topic.
    bool WaitForService();
    // Waits for the process to end by itself.
    static bool WaitForEnd(QProcess &process);
    // What the instance wrote to its standard output and error so far (also passed on to the test's
    // own error output as it comes).
    QString Output(QProcess &process);

    // The topic "System": a macro, an item's text, a poke.
    bool Execute(const QString &macro);
    QString Request(const QString &item);
    bool Poke(const QString &item, const QString &text);
    // The same of another instance, by its service name.
    bool ExecuteOf(const QString &service, const QString &macro);
    bool RequestOf(const QString &service, const QString &item, QString &text);
    // Waits until the item's text satisfies the condition; the last text read is kept in last.
    bool WaitForItem(const QString &item, const std::function<bool(const QString &)> &condition,
                     QString *last = nullptr);

    // The address of the test's bus, for clients of the test's own.
    const QString &BusAddress() const { return m_bus.Address(); }
    // A folder for the test's own files.
    QString FilePath(const QString &name) const { return m_files.filePath(name); }
    // The program's error report in the common data folder.
    static QString ErrorReport();
    // The newest file of the program's history, as it stored it in the test's user hive.
    static QString LastFile();

    // The switch that asks for the simulated box as its user asks for it: the program stores the debug flag
    // in the test's own user hive, where every later start of the test finds it as well.
    static inline const QString SimulatedBox = QStringLiteral("-Simulation=On");

    // Generous: a loaded two-core machine running the sanitizer build starts the program slowly.
    static constexpr int Patience = 120000;

private:
    QDBusMessage Call(const QString &method, const QVariantList &arguments,
                      const QString &service = QStringLiteral("Morvellant"));

    TempHives m_hives;
    QProcessEnvironment m_variables;
    QTemporaryDir m_files;
    TPrivateBus m_bus;
    QString m_busName;
    std::unique_ptr<QDBusConnection> m_peer;
    struct TInstance
    {
        std::unique_ptr<QProcess> Process;
        QByteArray Output;
    };
    TInstance &Find(QProcess &process);

    std::vector<TInstance> m_instances;
};
