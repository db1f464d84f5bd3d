#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsSupersetOf;

namespace {

// One run of the forms program (FormsProgram.cpp) over this test's user hive: the lines it printed.
QStringList RunProgram(const QString &mode)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MORV_FORMS_PROGRAM), {mode});
    EXPECT_TRUE(process.waitForFinished(60000)) << qPrintable(mode);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ToolValues()
{
    const QString key = QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\Tool");
    QStringList values;
    for (const QString &line : DumpHive(HKEY_CURRENT_USER, key))
        if (line.startsWith(key + QLatin1Char(':')))
            values << line.mid(key.size() + 1);
    return values;
}

} // namespace

TEST(FormsProgramTest, AWindowClosedByItsUserStaysClosedAndOneOpenAtTheEndReopens)
{
    TempHives hives;
    EXPECT_THAT(RunProgram(QStringLiteral("user")), testing::Contains(QStringLiteral("START closed")));
    EXPECT_THAT(ToolValues(), IsSupersetOf({QStringLiteral("Pos=hex:7b0000004d000000"),
                                            QStringLiteral("Size=hex:41010000d3000000")}));

    // The next start finds it closed, and opening it puts it where its user left it.
    const QStringList second = RunProgram(QStringLiteral("exit"));
    ASSERT_GE(second.size(), 2);
    EXPECT_EQ(second[0], QStringLiteral("START closed"));
    EXPECT_EQ(second[1], QStringLiteral("SHOWN 123 77 321 211"));
    EXPECT_THAT(ToolValues(), testing::Contains(QStringLiteral("Auto=dword:1")));

    // Closed by the main window at the end, it reopens by itself where it was.
    EXPECT_THAT(RunProgram(QStringLiteral("report")),
                ElementsAre(QStringLiteral("START open 140 90 300 200")));
}
