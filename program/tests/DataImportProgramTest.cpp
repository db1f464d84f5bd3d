// The program as a user starts it on a machine whose result database is stored as its connection: the
// replication window's "Daten Import", pressed with the mouse, imports the file its user chooses. A file
// that does not fit the database is refused with a German message that names what is wrong, and the
// database keeps its rows; a file that fits replaces them. The window's title names the database it works
// on, also after "Datenbank erzeugen" made another one the connection.
#include "program/tests/DesktopSession.h"
#include "program/tests/Hands.h"
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/UserInProgram.h"
#include "testsupport/WaitFor.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString Reply = QStringLiteral("Reply");

// A table-data document of the database's schema version holding the tables' elements.
QString WriteDocument(const QString &database, const QString &fileName, const QString &tables)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8"?><Schema Name="MorvelData" Version="%1">%2</Schema>)")
            .arg(SqliteScalar(database, QStringLiteral("SELECT SchemaVersion FROM Properties")).toInt())
            .arg(tables)
            .toUtf8());
    return fileName;
}

// The first value of the query on the database file, as a text.
std::string Scalar(const QString &database, const char *sql)
{
    return SqliteScalar(database, QString::fromUtf8(sql)).toString().toStdString();
}

// The messages the user read while the file was chosen.
QStringList MessagesFor(const QString &log, const QString &file)
{
    QStringList messages;
    for (const QString &line : UserLines(log))
        if (line.startsWith(file + u'\t'))
            messages << line.section(u'\t', 1);
    return messages;
}

} // namespace

TEST(DataImportProgram, AFileThatDoesNotFitTheDatabaseIsRefusedAndTheDatabaseKeepsItsRows)
{
    TRunningProgram program;
    const QString database = MakeResultDataBase(
        {QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde A')"),
         QStringLiteral("INSERT INTO Project (Id, Customer, Label) VALUES (1, 1, 'Projekt A')")});
    const QString customer = QStringLiteral(R"(<Example><Value Name="Id" Value="%1"/>%2</Example>)");
    const struct
    {
        const char *Name;
        QString Tables;
        const char *Says;
    } refused[] = {
        {"Nope",
         QStringLiteral(R"(<Table Name="Nope">%1</Table>)").arg(customer.arg(QStringLiteral("1"), QString())),
         "Das Dokument enthält die Tabelle \"Nope\", die es in der Datenbank nicht gibt"},
        {"Costumer",
         QStringLiteral(R"(<Table Name="Costumer">%1</Table>)")
             .arg(customer.arg(QStringLiteral("1"), QString())),
         "Das Dokument enthält die Tabelle \"Costumer\", die es in der Datenbank nicht gibt"},
        {"Drop",
         QStringLiteral(R"(<Table Name='Customer"; DROP TABLE Customer; --'>%1</Table>)")
             .arg(customer.arg(QStringLiteral("1"), QString())),
         "Das Dokument enthält die Tabelle \"Customer\"; DROP TABLE Customer; --\", die es in der Datenbank "
         "nicht gibt"},
        {"Label",
         QStringLiteral(R"(<Table Name="Customer">%1</Table>)")
             .arg(customer.arg(
                 QStringLiteral("1"),
                 QStringLiteral(R"(<Value Name="Label" Value="%1"/>)").arg(QString(5000000, u'x')))),
         "Das Feld \"Label\" in Zeile 1 der Tabelle \"Customer\" fasst höchstens 50 Zeichen, der Text des "
         "Dokuments hat 5000000"},
        {"Id",
         QStringLiteral(R"(<Table Name="Customer">%1</Table>)")
             .arg(customer.arg(QStringLiteral("-2147483649"), QString())),
         "Das Feld \"Id\" in Zeile 1 der Tabelle \"Customer\" fasst ganze Zahlen von -2147483648 bis "
         "2147483647, der Wert des Dokuments ist -2147483649"},
    };
    QStringList files;
    for (const auto &entry : refused)
        files << WriteDocument(database,
                               program.FilePath(QString::fromLatin1(entry.Name) + QStringLiteral(".xml")),
                               entry.Tables);
    // A file that fits: two customers, and no projects, whose table the import empties.
    files << WriteDocument(
        database, program.FilePath(QStringLiteral("Passt.xml")),
        QStringLiteral(R"(<Table Name="Customer">%1%2</Table>)")
            .arg(
                customer.arg(QStringLiteral("4"), QStringLiteral(R"(<Value Name="Label" Value="Neu 4"/>)")),
                customer.arg(QStringLiteral("9"), QStringLiteral(R"(<Value Name="Label" Value="Neu 9"/>)"))));

    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    THands hands(program);
    QProcess &instance = StartWithUser(program, {log, {}, QString(), files});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    // The main window's command opens the replication window; then the automation lets go, so that the
    // program speaks to its user again.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), Reply}).Code, 0);
    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);

    // "Daten Import" pressed asks for the file, which the user chooses; what the program then says is read.
    const auto importFile = [&hands](const QString &file) {
        QString answer;
        WaitFor(
            [&] {
                answer = hands.Do({QStringLiteral("press"), Reply, QStringLiteral("ButtonLoadFromXml")});
                return !answer.startsWith(QStringLiteral("error: no window"));
            },
            TRunningProgram::Patience);
        EXPECT_EQ(answer.toStdString(), "ok") << file.toStdString();
    };
    for (qsizetype i = 0; i < qsizetype(std::size(refused)); ++i) {
        SCOPED_TRACE(refused[i].Name);
        importFile(files[i]);
        const QStringList messages = MessagesFor(log, files[i]);
        const std::string said = messages.join(u'\n').toStdString();
        EXPECT_EQ(messages.size(), 1) << said;
        for (const QString &part :
             {QStringLiteral("Die Datei \"%1\" wurde nicht importiert, die Datenbank ist unverändert:")
                  .arg(files[i]),
              QString::fromUtf8(refused[i].Says)})
            EXPECT_TRUE(messages.join(u'\n').contains(part)) << said;
        EXPECT_EQ(Scalar(database, "SELECT GROUP_CONCAT(Id || ' ' || Label) FROM Customer"), "1 Kunde A");
        EXPECT_EQ(Scalar(database, "SELECT GROUP_CONCAT(Label) FROM Project"), "Projekt A");
    }
    importFile(files.constLast());
    EXPECT_EQ(MessagesFor(log, files.constLast()), QStringList());
    EXPECT_EQ(Scalar(database, "SELECT GROUP_CONCAT(Label) FROM (SELECT Label FROM Customer ORDER BY Label)"),
              "Neu 4,Neu 9");
    EXPECT_EQ(Scalar(database, "SELECT COUNT(*) FROM Project"), "0");
    EXPECT_EQ(ReadCall(QStringLiteral("GetControl"), {Reply, QStringLiteral("NumEditLoad")}),
              TextAnswer(QStringLiteral("2")));

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

// On a desktop, the replication window stays open while "Datei" → "Datenbank erzeugen" makes a new
// database and connects to it: its title, as the window manager shows it, names the new one.
TEST(DataImportProgram, TheReplicationWindowNamesTheDatabaseMadeWhileItIsOpen)
{
    TDesktopSession desktop;
    MakeResultDataBase({});
    ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart")}));
    ASSERT_TRUE(WaitForRemote());
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), Reply}).Code, 0);
    EXPECT_TRUE(WaitFor([&] { return desktop.Shown(QStringLiteral("Datenbank Replikation [Werk]")); },
                        TRunningProgram::Patience));

    const QString creation = QStringLiteral("Creation");
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), creation}).Code, 0);
    TRun step;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (step = Gdbus(QStringLiteral("SetControl"),
                                 {creation, QStringLiteral("RadioSQLite"), QStringLiteral("<true>")}))
                       .Code == 0;
        },
        TRunningProgram::Patience))
        << step.Out.toStdString();
    ASSERT_EQ(Gdbus(QStringLiteral("SetControl"),
                    {creation, QStringLiteral("EditDbName"), QStringLiteral("<'Halle'>")})
                  .Code,
              0);
    // "Weiter" makes the database, "Fertig" connects to it.
    ASSERT_EQ(
        Gdbus(QStringLiteral("SetControl"), {creation, QStringLiteral("ButtonOk"), QStringLiteral("<true>")})
            .Code,
        0);
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadCall(QStringLiteral("GetControl"), {creation, QStringLiteral("TextResult")})
                       .find("erfolgreich erstellt") != std::string::npos;
        },
        TRunningProgram::Patience));
    ASSERT_EQ(
        Gdbus(QStringLiteral("SetControl"), {creation, QStringLiteral("ButtonOk"), QStringLiteral("<true>")})
            .Code,
        0);
    EXPECT_TRUE(WaitFor([&] { return desktop.Shown(QStringLiteral("Datenbank Replikation [Halle]")); },
                        TRunningProgram::Patience))
        << desktop.display.Windows().join(u'\n').toStdString();
    desktop.Keep(QStringLiteral("ReplicationAfterCreation"));

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(desktop.program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(*desktop.instance));
    EXPECT_EQ(desktop.instance->exitCode(), 0);
}
