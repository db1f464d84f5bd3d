// The program as a user starts it on a machine whose result database is stored as its connection, with a
// desk scanner's file in the shared data folder, driven over its automation server: the series command
// opens the series on the database, the scan chooses the body of the measurements the main window opened,
// and the toolbar's sync writes them as a pass of that body.
#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "series/Series.Mess.h"
#include "series/tests/PassSampleRows.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString Series = QStringLiteral("FormSeriesData");

// The result database "Werk" with the pass tests' records, its inspection of the files' standard, its
// points of the standard's first two point types and a second body "Wagen 2" with the unit "U-2" and a second
// operator, stored as the connection the program opens at start.
QString MakeWerkDataBase()
{
    QStringList rows = PassSampleRows();
    rows << QStringLiteral("UPDATE Inspection SET Guideline = %1").arg(int(richtKfz1))
         << QStringLiteral("INSERT INTO Body (Id, Project, BodyType, Label) VALUES (2, 1, 1, 'Wagen 2')")
         << QStringLiteral("UPDATE Unit SET Body = 2, ScannerCode = 'U-2' WHERE Id = 2")
         << QStringLiteral("INSERT INTO Operator (Id, Label) VALUES (2, 'Olga Ostrowski')");
    const PRule rule = TRule::CreateRule(richtKfz1);
    for (int point = 1; point <= 2; ++point)
        rows << QStringLiteral("UPDATE Point SET Type = %1 WHERE Id = %2")
                    .arg(int(rule->Point().TypeFromIndex(point - 1)))
                    .arg(point);
    return MakeResultDataBase(rows);
}

// The desk scanner's file: the labels scanned in turn, two minutes apart, before the measurement.
void ScanBefore(const QString &measurement, const QStringList &labels)
{
    TSyncList onDisk;
    onDisk.LoadFiles({measurement});
    const QDateTime measured = DaysToDateTime(onDisk[0]->Zeitpunkt());
    QDir().mkpath(QDir(DataFolder()).filePath(QStringLiteral("Barcodes")));
    QFile scans(QDir(DataFolder()).filePath(QStringLiteral("Barcodes/Barcodes.txt")));
    ASSERT_TRUE(scans.open(QIODevice::WriteOnly));
    for (int i = 0; i < labels.size(); ++i) {
        const QDateTime scanned = measured.addSecs(-120 * (labels.size() - i));
        scans.write(QStringLiteral("%1,1,%2,%3\r\n")
                        .arg(labels[i], scanned.toString(QStringLiteral("HH:mm:ss")),
                             scanned.toString(QStringLiteral("dd/MM/yyyy")))
                        .toUtf8());
    }
}

} // namespace

TEST(SeriesProgram, TheSeriesOnTheResultDatabaseWritesTheScannedMeasurementsAsAPassOfTheirBody)
{
    TRunningProgram program;
    const QString database = MakeWerkDataBase();
    QStringList files;
    for (int k = 1; k <= 2; ++k)
        files << SaveSample(program.FilePath(QStringLiteral("Block/m%1.qzdx").arg(k)),
                            {.Block = 21, .MessNum = k, .MeasKind = k - 1});
    ScanBefore(files[0], {QStringLiteral("U-2")});
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // The series window opens on the database; a measurement the main window then opens brings its block.
    const QStringList series{QStringLiteral("Main"), QStringLiteral("Series")};
    for (const auto &[method, arguments] : {
             std::pair{QStringLiteral("ExecAction"), series},
             std::pair{QStringLiteral("OpenFile"),
                       QStringList{QStringLiteral("Main"), QString(), QString(), files[0]}},
             std::pair{QStringLiteral("ExecAction"), series},
         }) {
        const TRun run = Gdbus(method, arguments);
        ASSERT_EQ(run.Code, 0) << method.toStdString() << ": " << run.Out.toStdString();
    }
    // The block's measurements are in the series, and the scan chose the body of the unit "U-2".
    std::string scanner;
    EXPECT_TRUE(WaitFor(
        [&] {
            scanner = ReadCall(QStringLiteral("GetControl"), {Series, QStringLiteral("StatusPanel3")});
            return scanner == TextAnswer(QStringLiteral("Barcode-Zuordnung erfolgreich"));
        },
        TRunningProgram::Patience))
        << scanner;
    for (int row = 0; row < files.size(); ++row)
        EXPECT_EQ(ReadCall(QStringLiteral("GetEntry"),
                           {QStringLiteral("Measurements"), QStringLiteral("Measurements"),
                            QStringLiteral("ShortName"), QString::number(row)}),
                  TextAnswer(QStringLiteral("m%1").arg(row + 1)))
            << row;
    const int pass = SqliteScalar(database, QStringLiteral("SELECT MAX(Id) FROM Pass")).toInt();
    ASSERT_GT(pass, 0) << "the body's new pass is prepared";
    // The tester of the new pass, chosen in the window's property list of the pass.
    const TRun tester = Gdbus(QStringLiteral("SetEntry"),
                              {QStringLiteral("Sync-Properties"), QStringLiteral("''"),
                               QStringLiteral("Tester"), QStringLiteral("0"), QStringLiteral("<2>")});
    ASSERT_EQ(tester.Code, 0) << tester.Out.toStdString();

    const TRun synced = Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionSync")});
    ASSERT_EQ(synced.Code, 0) << synced.Out.toStdString();
    EXPECT_TRUE(WaitFor(
        [&] {
            return SqliteScalar(database,
                                QStringLiteral("SELECT COUNT(*) FROM Result WHERE Pass = %1").arg(pass))
                       .toInt() == 2;
        },
        TRunningProgram::Patience));
    EXPECT_EQ(
        SqliteScalar(database, QStringLiteral("SELECT Operator FROM Pass WHERE Id = %1").arg(pass)).toInt(),
        2);
    for (int row = 0; row < files.size(); ++row) {
        const TMeasFile written(files[row]);
        EXPECT_EQ(written.Rule().Prop.Bas.Messpunkt.ToString(), QStringLiteral("P%1").arg(row + 1)) << row;
        EXPECT_EQ(written.Rule().Prop.Bas.Kunde.ToString(), QStringLiteral("Kunde")) << row;
        EXPECT_EQ(written.Rule().Prop.Bas.Pruefer.ToString(), QStringLiteral("Olga Ostrowski")) << row;
    }

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}
