// A deletion in the definition window as its user meets it: the real program on a virtual display with a
// stored result database, the record deleted through the tree's menu by the user's hands, and the program's
// own question answered with a key, with no remote client connected when it asks.
#include "program/tests/Hands.h"
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/VirtualDisplay.h"
#include "testsupport/WaitFor.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <future>

namespace {

const QString Define = QStringLiteral("FormSeriesDefine");
const QString Question = QStringLiteral("\"Achtung\"");

} // namespace

// "Kunde löschen" on a customer asks; "Nein" (Escape) keeps the customer, "Ja" (Return) deletes it from the
// database.
TEST(DefinitionProgram, DeletingARecordInTheTreeAsksAndDeletesOnJa)
{
    TVirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());
    TRunningProgram program;
    THands hands(program);
    const QString database = MakeResultDataBase(
        {QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde A'), (2, 'Kunde B')")});
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")}, display.Name());
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    // "Messreihe", then "Bearbeiten" → "Vorgaben": the definition window on the database.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}).Code,
              0);
    ASSERT_TRUE(WaitFor(
        [&] {
            return Gdbus(QStringLiteral("ExecAction"),
                         {QStringLiteral("FormSeriesData"), QStringLiteral("ActionDefine")})
                       .Code == 0;
        },
        TRunningProgram::Patience));
    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    const auto customers = [&] {
        return SqliteScalar(database, QStringLiteral("SELECT GROUP_CONCAT(Label, ',') FROM Customer"))
            .toString();
    };
    ASSERT_EQ(customers(), QStringLiteral("Kunde A,Kunde B"));

    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        // The hands' click returns once the question is answered.
        auto deletion = std::async(std::launch::async, [&] {
            QString answer;
            WaitFor(
                [&] {
                    answer = hands.Do({QStringLiteral("menu"), Define, QStringLiteral("Kunde B"),
                                       QStringLiteral("Kunde löschen"), QString()});
                    return !answer.startsWith(QStringLiteral("error: no window")) &&
                           !answer.startsWith(QStringLiteral("error: no node"));
                },
                TRunningProgram::Patience);
            return answer;
        });
        ASSERT_TRUE(
            WaitFor([&] { return display.Shown(display.WindowId(Question)); }, TRunningProgram::Patience))
            << "the question does not come: " << deletion.get().toStdString();
        ASSERT_TRUE(display.PressKey(display.WindowId(Question), key));
        EXPECT_EQ(deletion.get().toStdString(), "ok");
        if (QLatin1String(key) == QLatin1String("Escape")) {
            EXPECT_EQ(customers(), QStringLiteral("Kunde A,Kunde B")) << "\"Nein\" keeps the customer";
        }
    }
    EXPECT_TRUE(WaitFor([&] { return customers() == QStringLiteral("Kunde A"); }, TRunningProgram::Patience))
        << customers().toStdString();

    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}
