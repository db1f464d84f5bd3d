/*
 * Drives a running program from a test through its DDE items and macros, and prepares or reads
 * back the files and databases it works with. Requests return at once, so a step that depends on
 * an earlier one polls for its effect, up to the shared time limit. A measurement goes through
 * ready, start, finished and filed in that order, each state awaited before the next command.
 */
#include "program/tests/ProgramSteps.h"

#include "database/Data.Build.h"
#include "database/Data.Main.h"
#include "testsupport/WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

QString Quoted(const QString &macro, const QString &text)
{
    // Both places are filled in one pass, so a "%1" within the text stays as it is. The text goes
    // in unchanged: a double quote in it must already be doubled by the caller.
    return QStringLiteral("[%1(\"%2\")]").arg(macro, text);
}

bool Written(const QString &fileName)
{
    // No file size equals -1, so at least two looks are needed: sizes 0, 4096, 9000, 9000 succeed
    // at the fourth.
    qint64 last = -1;
    return WaitFor(
        [&] {
            const qint64 size = QFileInfo(fileName).size();
            const bool steady = size > 0 && size == last;
            last = size;
            return steady;
        },
        TRunningProgram::Patience);
}

QVariant SqliteScalar(const QString &file, const QString &sql)
{
    // Stays invalid when the file does not open, the query fails or it yields no row.
    QVariant value;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(file);
        QSqlQuery query(database);
        if (database.open() && query.exec(sql) && query.next())
            value = query.value(0);
    }
    // Qt wants no query or database handle left on a connection being removed, hence the block
    // above.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return value;
}

// A failed ASSERT only leaves this function; callers need ASSERT_NO_FATAL_FAILURE to stop as well.
void MeasureOnce(TRunningProgram &program)
{
    ASSERT_TRUE(program.Execute(QStringLiteral("[Measure]")));
    QString state;
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << "the measuring window is not ready: " << state.toStdString() << ", "
        << program.Request(QStringLiteral("Error")).toStdString();

    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("start")));
    EXPECT_EQ(program.Request(QStringLiteral("Error")), QString());
    // The simulated box's run may end by itself before the stop arrives.
    const auto finished = [](const QString &text) {
        return text == QStringLiteral("Ok") || text == QStringLiteral("Nok") ||
               text == QStringLiteral("Result");
    };
    // A short run may never be seen in "Measure", so a finished state is accepted too.
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"),
        [&](const QString &text) { return text == QStringLiteral("Measure") || finished(text); }, &state))
        << state.toStdString();
    if (state == QStringLiteral("Measure")) {
        ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("stop")));
    }
    ASSERT_TRUE(program.WaitForItem(QStringLiteral("MeasState"), finished, &state)) << state.toStdString();
    // In the program's number format, with a decimal comma.
    const QString peak = program.Request(QStringLiteral("Force")).trimmed();
    EXPECT_GT(QString(peak).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.0)
        << peak.toStdString();
    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("save")));
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("Saved"), [](const QString &text) { return text == QStringLiteral("T"); }, &state))
        << state.toStdString();
}

QString PdfText(const QString &fileName)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

QString DataFolder()
{
    return QDir(qEnvironmentVariable("MORVELLANT_COMMON_DATA"))
        .filePath(QStringLiteral("Quarnetix/Morvellant"));
}

QString MakeResultDataBase(const QStringList &rows)
{
    TConnectInfo info;
    info.ConnectType = {adoProvSQLite, dbSQLite};
    info.Source = QDir(DataFolder()).filePath(QStringLiteral("Werk.sqlite"));
    TDataMain::CreateDataBase(info);
    TDataBuild &build = GetDataBuild();
    build.Open(info, QString());
    for (const QString &sql : rows)
        build.Connection().Execute(sql);
    // The build object is only referenced here, so its connection would stay open after the
    // return.
    build.Close();
    return info.Source;
}
