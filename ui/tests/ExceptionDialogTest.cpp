/*
 * Starts a separate program that throws a nested exception and checks what is left of it: the
 * lines it prints from its dialog, and the XML log in its data folder. Each test calls Run first,
 * since Report can only load a log that the finished process has written. The process boundary is
 * what lets the second test watch an uncaught exception end a program without ending the test run.
 */
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "foundation/xml/XmlDom.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// Runs the exception program with a common data folder of its own and reads the error report it
// leaves there.
class ExceptionProgramTest : public testing::Test
{
protected:
    // Returns the standard output and hands the exit values back through the references. The
    // offscreen platform lets the dialog open without a display, and the wait ends after 60
    // seconds should the program hang.
    QString Run(const QString &mode, QProcess::ExitStatus &status, int &exitCode)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MORVELLANT_COMMON_DATA"), Common.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MORV_EXCEPTION_PROGRAM), {mode});
        EXPECT_TRUE(process.waitForFinished(60000));
        status = process.exitStatus();
        exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    std::unique_ptr<TDomDocument> Report() const
    {
        auto report = NewDomDocument(false);
        report->Load(Common.filePath(QStringLiteral("Quarnetix/morv_exception_program/Error.log")));
        return report;
    }

    // Gives one value per matching node, so comparing with a one-element list also checks that the
    // log holds exactly one such node.
    static QStringList Attributes(const TDomDocument &report, const QString &xpath, const QString &name)
    {
        QStringList values;
        for (xmlNode *node : TEnumNodeList(report.DocumentElement(), xpath))
            values << GetAttributeValue(node, name);
        return values;
    }

    // The path takes only stacks directly below an Error, not one nested in its Inner element.
    static QStringList StackItems(const TDomDocument &report)
    {
        QStringList items;
        for (xmlNode *node :
             TEnumNodeList(report.DocumentElement(), QStringLiteral("/Log/Error/stack/item"))) {
            xmlChar *text = xmlNodeGetContent(node);
            items << QString::fromUtf8(reinterpret_cast<const char *>(text));
            // xmlNodeGetContent allocates its result and leaves it to the caller, who frees it
            // once fromUtf8 has copied it.
            xmlFree(text);
        }
        return items;
    }

    // gtest builds a new fixture for each test, so every run starts with an empty folder and no
    // log of an earlier one.
    QTemporaryDir Common;
};

} // namespace

TEST_F(ExceptionProgramTest, AnExceptionOfAnEventHandlerIsShownAndRecordedWithItsResolvedTrace)
{
    QProcess::ExitStatus status;
    int exitCode = -1;
    const QString output = Run(QStringLiteral("event"), status, exitCode);
    EXPECT_EQ(status, QProcess::NormalExit);
    EXPECT_EQ(exitCode, 0);
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Title, message, cause and at least one line of details; fatal because the lines are indexed
    // next.
    ASSERT_GE(lines.size(), 4) << qPrintable(output);
    EXPECT_EQ(lines[0], QStringLiteral("TITLE Fehler"));
    EXPECT_EQ(lines[1], QStringLiteral("MESSAGE Messung fehlgeschlagen."));
    EXPECT_EQ(lines[2], QStringLiteral("CAUSE Box antwortet nicht")) << "the cause, with the message";
    // The cause belongs to the message text and must not turn up among the details as well.
    EXPECT_FALSE(output.contains(QStringLiteral("DETAILS Box antwortet nicht"))) << qPrintable(output);
    // The trace of the innermost exception, resolved over the program's map.
    EXPECT_TRUE(output.contains(QRegularExpression(QStringLiteral(
        "DETAILS [0-9a-f]+h ExceptionProgram\\.\\(anonymous namespace\\)::ReadBox\\(\\) \\[\\d+\\]"))))
        << qPrintable(output);

    const auto report = Report();
    // The log holds the text as thrown, while the dialog above shows it with a full stop.
    EXPECT_EQ(Attributes(*report, QStringLiteral("/Log/Error"), QStringLiteral("Message")),
              QStringList{QStringLiteral("Messung fehlgeschlagen")});
    EXPECT_EQ(Attributes(*report, QStringLiteral("/Log/Error/Inner"), QStringLiteral("Message")),
              QStringList{QStringLiteral("Box antwortet nicht")});
    const QStringList items = StackItems(*report);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("ExceptionProgram.(anonymous namespace)::Measure()")))
        << qPrintable(items.join(QLatin1Char('\n')));
}

TEST_F(ExceptionProgramTest, AnExceptionThatNothingCatchesIsRecordedBeforeTheProcessEnds)
{
    QProcess::ExitStatus status;
    int exitCode = 0;
    Run(QStringLiteral("uncaught"), status, exitCode);
    // An exception that leaves main ends in std::terminate, whose abort QProcess reports as a
    // crash; the log must already be on disk by then.
    EXPECT_EQ(status, QProcess::CrashExit);
    const auto report = Report();
    EXPECT_EQ(Attributes(*report, QStringLiteral("/Log/Error"), QStringLiteral("Class")),
              QStringList{QStringLiteral("EMorvellant")});
    EXPECT_EQ(Attributes(*report, QStringLiteral("/Log/Error/Inner"), QStringLiteral("Message")),
              QStringList{QStringLiteral("Box antwortet nicht")});
    EXPECT_TRUE(StackItems(*report).join(QLatin1Char('\n')).contains(QStringLiteral("::ReadBox()")));
}
