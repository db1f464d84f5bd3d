/*
 * Runs small templates whose rules steer a run rather than fill in content: exit, language
 * version, document and page properties, exports, reports, progress, abort and halt. The tests
 * pass fragments to the fixture and then look at what the rules left in session, output, source
 * and stop, besides the returned text. The fixture is built anew for every test, but within one
 * test the session lives on between runs, so settings and logged errors carry over unless they are
 * cleared.
 */
#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/core/media/PageSetup.h"

#include <QLocale>

#include <clocale>
#include <utility>
#include <vector>

namespace {

using HeadRules = CurrentRuleFixture;

TEST_F(HeadRules, TemplateExitStopsTheWalkAfterEarlierSourcesWereAdded)
{
    // The source rule stands before the exit and the content rule after it, so one run shows both
    // what is kept and what is skipped.
    const QString result = RunBody("<head><zel:source name=\"extra\"><x>1</x></zel:source></head>"
                                   "<body><zel:template instruction=\"exit\"/><p zel:content=\"name\">old</p>"
                                   "</body>");
    EXPECT_EQ(stop, TStop::sExit);
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_NE(source.Document().SelectSingleNode(QStringLiteral("/source/extra")), nullptr);
    // The walk ended before the paragraph's rule ran.
    EXPECT_TRUE(result.contains(QStringLiteral("old"))) << S(result);
}

TEST_F(HeadRules, TemplateSetsTheLanguageVersionFromItsUnevaluatedText)
{
    RunBody("<zel:template version=\"3.0\"/>");
    EXPECT_EQ(session.ZelVersion, vers30);
    RunBody("<zel:template version=\"2.0\"/>");
    EXPECT_EQ(session.ZelVersion, vers20);
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    RunBody("<zel:template version=\"4.0\"/>");
    EXPECT_EQ(S(Errors()), "Die ZEL Sprachversion \"4.0\" ist nicht definiert");
    // The refused 4.0 leaves the version that the run before had set.
    EXPECT_EQ(session.ZelVersion, vers20);
}

TEST_F(HeadRules, DocumentSetsPropertiesTypeAndTarget)
{
    RunBody("<zel:document title=\"Prüfbericht\" author=\"Eva\" type=\"pdf\" target=\"out/bericht\"/>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_EQ(S(session.Title), "Prüfbericht");
    EXPECT_EQ(S(session.Author), "Eva");
    EXPECT_EQ(session.TargetName().FileType(), ftPdf);
    EXPECT_TRUE(session.TargetName().Value().contains(QStringLiteral("out/bericht")))
        << S(session.TargetName().Value());

    // Absent parameters leave the fields as they are.
    RunBody("<zel:document topic=\"Messung\"/>");
    EXPECT_EQ(S(session.Title), "Prüfbericht");
    EXPECT_EQ(S(session.Topic), "Messung");
}

TEST_F(HeadRules, DocumentRefusesTypesItCannotWrite)
{
    for (const char *type : {"doc", "css", "nix"}) {
        SCOPED_TRACE(type);
        // Without this the messages of the earlier types would still be in the log and the
        // comparison below would fail from the second type on.
        session.ErrorLog().Clear();
        RunBody(QStringLiteral("<zel:document type=\"%1\"/>").arg(QLatin1String(type)).toUtf8().constData());
        EXPECT_EQ(S(Errors()), QStringLiteral("Dateien mit der Endung \"%1\" werden (noch) nicht erstellt")
                                   .arg(QLatin1String(type))
                                   .toStdString());
    }
}

TEST_F(HeadRules, PageLengthsAreReadWithAPointUnderAGermanLocale)
{
    // A default-constructed QLocale takes the current default, so it has to be made before
    // setDefault changes that.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The name is copied into a string because later setlocale calls may overwrite the storage
    // that the returned pointer refers to.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    // Where this locale is not installed, setlocale changes nothing and only the Qt default above
    // is German.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    RunBody("<zel:page width=\"21.5\" height=\"29.7\" marginLeft=\"1\" header=\"Kopf\" autoSize=\"true\"/>");
    // Both locales are put back before the expectations, so the rest of this test and later tests
    // run under the previous ones.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    QLocale::setDefault(previous);
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    const TPageSetup &page = session.PageSetup();
    EXPECT_DOUBLE_EQ(page.Width, 21.5);
    EXPECT_DOUBLE_EQ(page.Height, 29.7);
    EXPECT_DOUBLE_EQ(page.MarginLeft, 1.0);
    EXPECT_EQ(S(page.Header), "Kopf");
    EXPECT_EQ(S(page.Footer), "");
    EXPECT_TRUE(page.AutoSize);
    EXPECT_FALSE(page.Bachground);

    // A comma is refused, not read as a decimal sign, and the message quotes the text as it was
    // written.
    RunBody("<zel:page width=\"21,5\"/>");
    EXPECT_EQ(S(Errors()), "Ungültige Zahl für Parameter width: \"21,5\"");
}

TEST_F(HeadRules, ExportAddsNonEmptyPathsToTheOutputsList)
{
    RunBody("<p><zel:export>kopie.pdf</zel:export></p><p><zel:export/></p>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    // An entry from the second, empty export would show up in this text.
    EXPECT_EQ(S(output.ExportList()), "kopie.pdf");
}

TEST_F(HeadRules, ReportIsSwitchedOffByCreateReportsBitOne)
{
    // 1 is binary 01 and 3 is binary 11: the lowest bit is set in both, so the second bit makes no
    // difference here.
    for (const int reports : {1, 3}) {
        SCOPED_TRACE(reports);
        session.CreateReports = reports;
        RunBody("<zel:report catalog=\"'cat.xml'\" session=\"'s.xml'\" "
                "error=\"'e.xml'\">'report.xml'</zel:report>");
        EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
        EXPECT_FALSE(session.HasReport());
        EXPECT_FALSE(session.ReportStore().Given());
        EXPECT_FALSE(session.ErrorStore().Given());
    }
    // With no bit set, the same kind of rule starts the report and names both files.
    session.CreateReports = 0;
    RunBody("<zel:report error=\"e.xml\">report.xml</zel:report>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_TRUE(session.HasReport());
    EXPECT_TRUE(session.ReportStore().Value().endsWith(QStringLiteral("report.xml")));
    EXPECT_TRUE(session.ErrorStore().Value().endsWith(QStringLiteral("e.xml")));
    // The report it started lists the rule itself.
    EXPECT_TRUE(QString::fromUtf8(session.Report()->Report().Xml()).contains(QStringLiteral("report")));
}

TEST_F(HeadRules, ErrorRaisesTheTemplatesOwnMessageAndNamesTheErrorLog)
{
    output.Show = seAll;
    const QString result = RunBody("<p><zel:error raise=\"Wert fehlt\">fehler.xml</zel:error>x</p>");
    EXPECT_EQ(S(Errors()), "Wert fehlt");
    // The message takes the place of the paragraph's whole content, the trailing x included; the
    // file name is still recorded.
    EXPECT_EQ(S(result), "<p>Fehler in Error-Regel bei Element \"//div/p\": Wert fehlt</p>");
    EXPECT_TRUE(session.ErrorStore().Value().endsWith(QStringLiteral("fehler.xml")));

    // The first run filled this store, so it has to be emptied for the last check to show that the
    // second run did not.
    session.ErrorStore().Clear();
    // 2 is binary 10: this bit keeps the error rule from naming its file. Without a raise
    // parameter the rule logs no error either.
    session.CreateReports = 2;
    session.ErrorLog().Clear();
    RunBody("<zel:error>fehler.xml</zel:error>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_FALSE(session.ErrorStore().Given());
}

TEST_F(HeadRules, ProgressSendsCountPositionStepAndInformation)
{
    std::vector<std::pair<TProgType, QString>> events;
    // Idle events are left out, so the comparison holds only what the rules send.
    session.OnProgress = [&](TProgType type, const QVariant &value, bool &) {
        if (type != progIdle)
            events.emplace_back(type, value.toString());
    };
    // Text alone is sent as a step; beside a position it is sent as information, after the
    // position itself.
    RunBody("<p><zel:progress count=\"10\"/></p><p><zel:progress>'Step'</zel:progress></p>"
            "<p><zel:progress position=\"3\">'Drei'</zel:progress></p>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    const std::vector<std::pair<TProgType, QString>> expected = {
        {progCount, QStringLiteral("10")},
        {progStep, QStringLiteral("Step")},
        {progPos, QStringLiteral("3")},
        {progInfo, QStringLiteral("Drei")},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(HeadRules, ProgressWithoutHandlerAcceptsItsParameters)
{
    RunBody("<zel:progress count=\"10\" position=\"2\">'x'</zel:progress>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
}

TEST_F(HeadRules, AnAbortAnswerEndsTheRun)
{
    // The handler answers through its reference parameter: it asks for an abort at the count event
    // and clears the flag at other events. The paragraph that follows therefore keeps its old
    // text.
    session.OnProgress = [](TProgType type, const QVariant &, bool &abort) { abort = type == progCount; };
    const QString result = RunBody("<zel:progress count=\"10\"/><p zel:content=\"name\">old</p>");
    EXPECT_EQ(stop, TStop::sAbort);
    EXPECT_TRUE(result.contains(QStringLiteral("old"))) << S(result);
}

TEST_F(HeadRules, DebugHaltEndsTheWalkAndLeavesLaterRulesUnrun)
{
    const QString result = RunBody(
        "<p zel:content=\"name\">a</p><hr><zel:debug halt=\"true\" delay=\"1\">'stop'</zel:debug></hr>"
        "<p zel:content=\"name\">b</p>");
    EXPECT_EQ(stop, TStop::sHalt);
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    // The first paragraph was walked before the halt. The last one still has its rule attribute,
    // which shows that the walk never reached it.
    EXPECT_EQ(S(result), "<p>Anna</p><hr/><p zel:content=\"name\">b</p>");

    RunBody("<zel:debug halt=\"false\">'weiter'</zel:debug><p zel:content=\"name\">b</p>");
    // Each walk stores its own stop reason, so the halt of the first run does not linger here.
    EXPECT_EQ(stop, TStop::sNone);
}

TEST_F(HeadRules, NameOnlyRemovesItsNode)
{
    // The rule goes without a trace in both forms, as an element and as an attribute, and its
    // value never becomes text. The nullptr means that no error is expected.
    const TWalkCase cases[] = {
        {"<p><zel:name>'Kopf'</zel:name>t</p>", "<p>t</p>", nullptr},
        {"<p zel:name=\"kopf\">t</p>", "<p>t</p>", nullptr},
    };
    CheckWalks(cases);
}

} // namespace
