// The program as a user starts it with a series template on its command line, driven over its
// automation server: the series window opens with the template, takes the block of a measurement the
// main window opens and synchronises it into the files.
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/SeriesTemplateFile.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/WaitFor.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString Series = QStringLiteral("FormSeriesExpr");

// What a read call answered in gdbus's text form, or its error.
QString Read(const QString &method, const QStringList &arguments)
{
    const TRun run = Gdbus(method, arguments);
    return run.Code == 0 ? run.Out.trimmed() : QStringLiteral("<failed> ") + run.Out;
}

// Field of the row of the series' list agent ("Points", "Measurements").
QString Entry(const QString &agent, const QString &field, int row)
{
    return Read(QStringLiteral("GetEntry"), {agent, agent, field, QString::number(row)});
}

QString Answer(const QString &text)
{
    return QStringLiteral("(<'%1'>,)").arg(text);
}

QString MesspunktOnDisk(const QString &path)
{
    const TMeasFile disk(path);
    return disk.Rule().Prop.Bas.Messpunkt.ToString();
}

} // namespace

TEST(SeriesProgram, ATemplateOnTheCommandLineOpensTheSeriesWhichSynchronisesAnOpenedBlock)
{
    TRunningProgram program;
    const QStringList points{QStringLiteral("Tor 1"), QStringLiteral("Tor 2"), QStringLiteral("Tor 3")};
    const QString series = WriteSeriesTemplate(program.FilePath(QStringLiteral("Halle.qzrx")),
                                               QStringLiteral("Vorlagenbemerkung"), points);
    QStringList files;
    for (int k = 1; k <= 3; ++k)
        files << SaveSample(program.FilePath(QStringLiteral("Block/m%1.qzdx").arg(k)),
                            {.Block = 20, .MessNum = k, .Standard = richtKfz1});
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), series});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // The series window holds the template: its object in the properties frame, its points in the list.
    QString object;
    EXPECT_TRUE(WaitFor(
        [&] {
            object = Read(QStringLiteral("GetControl"), {Series, QStringLiteral("FramePropBas/EditObjekt")});
            return object == Answer(QStringLiteral("Halle 3"));
        },
        TRunningProgram::Patience))
        << object.toStdString();
    for (int row = 0; row < points.size(); ++row)
        EXPECT_EQ(Entry(QStringLiteral("Points"), QStringLiteral("Messpunkt"), row), Answer(points[row]))
            << row;

    // A measurement the main window opens brings its whole block into the series.
    const TRun opened =
        Gdbus(QStringLiteral("OpenFile"), {QStringLiteral("Main"), QString(), QString(), files[0]});
    ASSERT_EQ(opened.Code, 0) << opened.Out.toStdString();
    QString last;
    ASSERT_TRUE(WaitFor(
        [&] {
            last = Entry(QStringLiteral("Measurements"), QStringLiteral("ShortName"), 2);
            return !last.startsWith(QStringLiteral("<failed>"));
        },
        TRunningProgram::Patience))
        << last.toStdString();

    const TRun synced = Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionSync")});
    ASSERT_EQ(synced.Code, 0) << synced.Out.toStdString();
    for (int row = 0; row < points.size(); ++row) {
        EXPECT_EQ(MesspunktOnDisk(files[row]), points[row]) << row;
        EXPECT_EQ(Entry(QStringLiteral("Measurements"), QStringLiteral("State"), row),
                  Answer(QStringLiteral("Fertig abgeglichen")))
            << row;
    }

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}
