// A measurement's figures on its road through the program, walked as a user walks it on the simulated box:
// measured and filed in the measuring window, kept there with "Speichern", taken into an express series
// and synchronised with its point ("Abgleich", which evaluates the measurement anew with the point's
// properties), opened again and evaluated anew with "Neue Berechnung". The measuring window, the main
// window's result table and the file agree at every step: the same samples under the same rule.
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"
#include "program/tests/Hands.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/SeriesTemplateFile.h"
#include "testsupport/WaitFor.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString Series = QStringLiteral("FormSeriesExpr");

// A number as the program shows it, with a decimal comma or point; NaN for any other text.
double Shown(const QString &text)
{
    bool ok = false;
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : std::nan("");
}

QList<QStringList> ResultTable(THands &hands)
{
    return hands.Look(QStringLiteral("FormMain"), QStringLiteral("StringGrid"));
}

// The reason the main window gives below the rating.
QString Remark(THands &hands)
{
    return hands.Look(QStringLiteral("FormMain"), QStringLiteral("ErrorText")).value(0).join(u'\t');
}

std::string TableText(const QList<QStringList> &table)
{
    QStringList rows;
    for (const QStringList &row : table)
        rows << row.join(u'\t');
    return rows.join(u'\n').toStdString();
}

// The figures of the file's first row as it stores them.
struct TFigures
{
    double Fmax = 0.0;
    double Feff = 0.0;
    double Tp = 0.0;
    TValid Valid = fUndef;
};

TFigures Stored(const QString &path)
{
    const TMeasFile file(path);
    const TResNone &row = file.Rule().Res.at(1).None;
    return {row.Fmax, row.Feff, row.Tp, file.Rule().Valid};
}

void ExpectSameFigures(const TFigures &a, const TFigures &b, const char *step)
{
    SCOPED_TRACE(step);
    EXPECT_EQ(a.Fmax, b.Fmax);
    EXPECT_EQ(a.Feff, b.Feff);
    EXPECT_EQ(a.Tp, b.Tp);
    EXPECT_EQ(a.Valid, b.Valid);
}

// Two views of the result table agree cell by cell, numbers within the last digit the table shows (a
// figure read back from the file was rounded there once more).
void ExpectSameTable(const QList<QStringList> &a, const QList<QStringList> &b, const char *step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype row = 0; row < a.size(); ++row) {
        ASSERT_EQ(a[row].size(), b[row].size()) << row;
        for (qsizetype column = 0; column < a[row].size(); ++column) {
            const QString &x = a[row][column];
            const QString &y = b[row][column];
            const double u = Shown(x);
            const double v = Shown(y);
            if (std::isnan(u) || std::isnan(v)) {
                EXPECT_EQ(x.toStdString(), y.toStdString()) << row << "," << column;
                continue;
            }
            const qsizetype point = std::max(x.indexOf(u','), x.indexOf(u'.'));
            const double digit = point < 0 ? 1.0 : std::pow(10.0, -double(x.size() - point - 1));
            EXPECT_LE(std::fabs(u - v), digit)
                << row << "," << column << ": " << x.toStdString() << " / " << y.toStdString();
        }
    }
}

// The measurement file filed since then, the newest one of the folder.
QString FiledFile(const QString &folder, const QDateTime &since)
{
    QString newest;
    QDateTime time = since;
    QDirIterator found(folder, {QStringLiteral("*.qzdx")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QFileInfo file(found.next());
        if (file.lastModified() >= time) {
            time = file.lastModified();
            newest = file.filePath();
        }
    }
    return newest;
}

} // namespace

TEST(FiguresProgram, AMeasurementKeepsItsFiguresFromTheMeasuringWindowToANewCalculation)
{
    TRunningProgram program;
    THands hands(program);
    // Measurements are filed in the user's documents, the program's default folder.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Morvellant");
    const QDateTime begin = QDateTime::currentDateTime().addSecs(-1);
    // The simulated box measures by the user-defined standard; the series' point brings its own properties.
    const QString series =
        WriteSeriesTemplate(program.FilePath(QStringLiteral("Halle.qzrx")), QStringLiteral("Vorlage"),
                            {QStringLiteral("Tor 1")}, QString(), richtKein);
    program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox, series});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // Measured in the measuring window ("Sensor" → "Messen") and filed when the run ends.
    ASSERT_TRUE(
        Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Messen")}).Code == 0);
    QString state;
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << state.toStdString();
    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("start")));
    const auto rated = [](const QString &text) {
        return text == QStringLiteral("Ok") || text == QStringLiteral("Nok");
    };
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"),
        [&](const QString &text) { return text == QStringLiteral("Measure") || rated(text); }, &state))
        << state.toStdString();
    if (state == QStringLiteral("Measure")) {
        ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("stop")));
    }
    // The rating comes with the filing.
    ASSERT_TRUE(program.WaitForItem(QStringLiteral("MeasState"), rated, &state)) << state.toStdString();
    const QString path = FiledFile(folder, begin);
    ASSERT_FALSE(path.isEmpty()) << "the run is filed in " << folder.toStdString();
    const TFigures filed = Stored(path);
    const QList<QStringList> measured = ResultTable(hands);
    ASSERT_GT(measured.size(), 1);
    // Below the rating the reason: a limit the run exceeded, else the simulated box's calibration, which
    // is long past.
    const QString remark = Remark(hands);
    EXPECT_FALSE(remark.isEmpty());

    // The measuring window shows the run's result as it was filed: peak force (one decimal), pulse
    // duration (two decimals) and the rating.
    const QString window = QStringLiteral("FormMessDiag");
    const double peak = Shown(hands.Look(window, QStringLiteral("DisplayKraft")).value(0).value(0));
    const double pulse = Shown(hands.Look(window, QStringLiteral("DisplayDauer")).value(0).value(0));
    EXPECT_NEAR(peak, filed.Fmax, 0.05 + 0.005);
    EXPECT_NEAR(pulse, filed.Tp, 0.005 + 0.005);
    EXPECT_EQ(state, filed.Valid == fGood ? QStringLiteral("Ok") : QStringLiteral("Nok"));
    EXPECT_NEAR(Shown(program.Request(QStringLiteral("Force"))), filed.Fmax, 0.05 + 0.005);

    // "Speichern": the box goes on, the measurement stays as filed.
    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("save")));
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("Saved"), [](const QString &text) { return text == QStringLiteral("T"); }, &state))
        << state.toStdString();
    ExpectSameFigures(Stored(path), filed, "saved");
    ExpectSameTable(ResultTable(hands), measured, "saved");

    // The series takes the measurement of the main window and synchronises it with its point.
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}).Code,
              0);
    std::string taken;
    ASSERT_TRUE(WaitFor(
        [&] {
            taken = ReadCall(QStringLiteral("GetEntry"),
                             {QStringLiteral("Measurements"), QStringLiteral("Measurements"),
                              QStringLiteral("ShortName"), QStringLiteral("0")});
            return taken.find("<failed>") == std::string::npos && taken != TextAnswer(QString());
        },
        TRunningProgram::Patience))
        << taken;
    const TRun synced = Gdbus(QStringLiteral("ExecAction"), {Series, QStringLiteral("ActionSync")});
    ASSERT_EQ(synced.Code, 0) << synced.Out.toStdString();
    {
        const TMeasFile disk(path);
        EXPECT_EQ(disk.Rule().Prop.Bas.Objekt.ToString(), QStringLiteral("Halle 3")) << "synchronised";
    }
    ExpectSameFigures(Stored(path), filed, "synchronised");
    const QList<QStringList> afterSync = ResultTable(hands);
    ExpectSameTable(afterSync, measured, "synchronised");

    // Opened again, and evaluated anew ("Extras" → "Neue Berechnung").
    const TRun opened =
        Gdbus(QStringLiteral("OpenFile"), {QStringLiteral("Main"), QString(), QString(), path});
    ASSERT_EQ(opened.Code, 0) << opened.Out.toStdString();
    ExpectSameTable(ResultTable(hands), afterSync, "opened again");
    EXPECT_EQ(Remark(hands).toStdString(), remark.toStdString()) << "opened again";
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Berechnen")}).Code,
              0);
    const QList<QStringList> recalculated = ResultTable(hands);
    EXPECT_EQ(TableText(recalculated), TableText(measured))
        << "evaluated anew, the samples give the figures they were filed with";
    EXPECT_EQ(Remark(hands).toStdString(), remark.toStdString()) << "evaluated anew";

    // The new calculation counts as a change of the measurement ("Geändert"), which the program would ask
    // about at its end: the session ends it instead.
    EXPECT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
}

// A measurement within its limits whose box's calibration had run out when it was measured: opened in the
// main window, and evaluated anew there ("Extras" → "Neue Berechnung"), it says so below its rating, as it
// said when it was evaluated first.
TEST(FiguresProgram, AFileOpenedShowsTheRemarkOnItsBoxesCalibration)
{
    TRunningProgram program;
    THands hands(program);
    const QString path = program.FilePath(QStringLiteral("Tor 2.qzdx"));
    {
        TMeasFile doc(richtKein);
        MeasSample::Fill(doc.MeasFile(), doc.Rows(), 2);
        // Measured in May 2024, calibrated in February 2023 for twelve months.
        doc.Rule().Sen[1].Ergebnis.CalDate = TDatum{2023, 2, 1};
        doc.Calc();
        ASSERT_EQ(doc.Rule().Valid, fGood);
        ASSERT_EQ(doc.Rule().Fehlermeldung().toStdString(),
                  "Messung(en) mit zu alter oder ungültiger Kalibrierung.");
        doc.SaveFile(path);
    }
    program.Start({QStringLiteral("-SafeStart"), path});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    QString remark;
    EXPECT_TRUE(WaitFor(
        [&] {
            return (remark = Remark(hands)) ==
                   QStringLiteral("Messung(en) mit zu alter oder ungültiger Kalibrierung.");
        },
        TRunningProgram::Patience))
        << "opened: " << remark.toStdString();
    ASSERT_EQ(Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Berechnen")}).Code,
              0);
    EXPECT_EQ(Remark(hands).toStdString(), "Messung(en) mit zu alter oder ungültiger Kalibrierung.")
        << "evaluated anew";
    EXPECT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
}
