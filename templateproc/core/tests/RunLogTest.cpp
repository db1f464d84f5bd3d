/*
 * Checks the logs a session keeps: the report of nodes, rules and terms, the error log, the
 * session log of saved files and the media catalog. The tests drive the logs through the calls a
 * run would make, then compare serialised XML or single attributes found by XPath. Order matters
 * throughout, because an entry lands in whatever node and rule are open at that moment. Nested
 * runs are played by child sessions: AssignTo hands settings down, the child fills its own logs,
 * and AssignFrom merges them into the parent. A second fixture lets the store and the expression
 * evaluator write report terms themselves.
 */
#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/expr/Zep.Funct.Explore.h"
#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/tests/StoreFixture.h"

#include <QDir>
#include <QFile>

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A rule reduced to its name. GetParameter hands back the default, so whatever a report shows
// about parameters was entered by the test and not read from the rule.
class Rule : public IRule
{
public:
    explicit Rule(const char *name) : FName(QString::fromLatin1(name)) {}
    QString GetRuleName() override { return FName; }
    QString GetFriendlyName() override { return FName; }
    TRuleType GetRuleType() override { return ruleContent; }
    QVariant GetParameter(const QString &, const QVariant &dflt) override { return dflt; }

private:
    QString FName;
};

// The serialised children of the log's first site, or of its root when it has no site.
QString SiteContent(TXMLDOMDocument &document, const char *site = "/*/site")
{
    QString text;
    // A path that finds nothing gives "no site", while a site without children gives an empty
    // string, so the two cases cannot be confused in an expectation.
    const xmlNode *parent = document.SelectSingleNode(QLatin1String(site));
    if (!parent)
        return QStringLiteral("no site");
    // Only the children are serialised. The site's own attributes, such as time and file name,
    // stay out of the comparison and are checked one by one with Attribute().
    for (const xmlNode *child = parent->children; child; child = child->next)
        text += StoreFixture::Xml(child);
    return text;
}

// Returns the text of the first node the path finds, which may be an attribute or a processing
// instruction. "missing" keeps an absent node apart from one with empty content.
QString Attribute(TXMLDOMDocument &document, const char *path)
{
    const xmlNode *node = document.SelectSingleNode(QLatin1String(path));
    if (!node)
        return QStringLiteral("missing");
    // libxml2 returns a newly allocated string that the caller owns, so it is copied into the
    // QString before xmlFree releases it.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// Logs of sessions whose report folder is a temporary folder, and a template whose nodes the report
// enters.
class RunLog : public testing::Test
{
protected:
    RunLog()
    {
        // Template and target folder are both the temporary folder, so relative log names in these
        // tests end up there.
        session.TemplatePath().SetByCall(dir.path());
        session.TargetPath().SetByCall(dir.path());
        // An ASSERT macro returns from the function, which a constructor does not allow, hence
        // EXPECT.
        EXPECT_TRUE(page.LoadXml("<html><body><div id='main'><p/><p/></div></body></html>"));
    }

    // Makes a new context for the node on each call, even for the same path. The vector holds
    // pointers, so a context returned earlier keeps its address when the vector grows.
    TContext &Enter(const char *path, int treeLevel)
    {
        contexts.push_back(std::make_unique<TContext>());
        contexts.back()->HtmlNode = page.SelectSingleNode(QLatin1String(path));
        contexts.back()->TreeLevel = treeLevel;
        return *contexts.back();
    }

    // Members are destroyed in reverse order. The contexts go before the page whose nodes they
    // point to, and the folder is removed last, after the session.
    QTemporaryDir dir;
    TSession session;
    TXMLDOMDocument page;
    std::vector<std::unique_ptr<TContext>> contexts;
};

TEST_F(RunLog, ReportKeepsNodesRulesValuesAndTerms)
{
    session.RequireReport();
    IReport &report = *session.Report();
    Rule content("content"), attr("attr");
    // No rule is open yet, so this value is dropped and appears nowhere in the expected text.
    report.RuleValue(QStringLiteral("no rule yet"));
    // A rule entered before any node leaves no element either; the one "content" rule in the
    // result comes from the second EnterRule below.
    report.EnterRule(content);
    report.EnterNode(Enter("/html/body/div", 3));
    // A second context for the node just entered does not start a second item: the result has one
    // item for the div.
    report.EnterNode(Enter("/html/body/div", 3));
    report.EnterRule(content);
    // Only the first argument shows up, as the rule's index attribute.
    report.RuleIndexValue(QStringLiteral("2-3"), QStringLiteral("item"));
    report.RuleValue(QStringLiteral("Preis"));
    report.RuleValues(QStringLiteral("n"), QStringLiteral("1"));
    // A pair with empty name and empty value adds no value element.
    report.RuleValues(QString(), QString());
    report.RuleTarget(QStringLiteral("out.htm"));
    // Results are cut to 160 characters. The 170 long one keeps 156 and gets " ..." (156 + 4 =
    // 160), while the one of exactly 160 stays whole, so the pair tests both sides of the limit.
    const QString longResult = QString(170, QLatin1Char('x'));
    const QString fullResult = QString(160, QLatin1Char('y'));
    // Terms are grouped by parameter and keep their order inside each group, though they are
    // entered mixed. Two of them vanish: the conversion whose result equals its value, and the
    // termParam entry with an empty value. An error term is kept even when both texts are equal.
    const struct
    {
        TTermType type;
        TParamName param;
        QString value, result;
    } terms[] = {
        {termTrans, parSelect, QStringLiteral("item"), QStringLiteral("<[2]>")},
        {termEval, parValue, QStringLiteral("price"), QStringLiteral("12.5")},
        {termConv, parSelect, QStringLiteral("same"), QStringLiteral("same")},
        {termParam, parSelect, QString(), QStringLiteral("dropped")},
        {termError, parSelect, QStringLiteral("same"), QStringLiteral("same")},
        {termExt, parValue, QStringLiteral("long"), longResult},
        {termParse, parValue, QStringLiteral("full"), fullResult},
    };
    for (const auto &term : terms)
        report.AddTerm(term.type, term.param, term.value, term.result);
    report.LeaveRule();
    // The rule has been left, so this term has nowhere to go and is dropped.
    report.AddTerm(termEval, parValue, QStringLiteral("after"), QStringLiteral("rule"));
    report.LeaveNode();
    // Leaving the node does not close its item: this rule still lands in the div's item. Only the
    // next EnterNode starts a new one.
    report.EnterRule(attr);
    report.AddTerm(termEval, parSelect, QStringLiteral("b"), QStringLiteral("c"));
    report.LeaveRule();
    // The paragraph lies inside the div in the page, but its item is a sibling in the report. Its
    // path carries [2] because the div has two paragraphs; the steps without like-named siblings
    // carry no index.
    report.EnterNode(Enter("/html/body/div/p[2]", 4));

    EXPECT_EQ(
        SiteContent(report.Report()),
        QStringLiteral("<item name=\"div #main\" level=\"3\" path=\"html/body/div\">"
                       "<rule name=\"content\" index=\"2-3\" value=\"Preis\" target=\"out.htm\">"
                       "<value name=\"n\" value=\"1\"/>"
                       "<param name=\"select\"><term type=\"trans\" value=\"item\" result=\"&lt;[2]&gt;\"/>"
                       "<term type=\"error\" value=\"same\" result=\"same\"/></param>"
                       "<param name=\"value\"><term type=\"eval\" value=\"price\" result=\"12.5\"/>"
                       "<term type=\"ext\" value=\"long\" result=\"%1 ...\"/>"
                       "<term type=\"parse\" value=\"full\" result=\"%2\"/></param></rule>"
                       "<rule name=\"attr\"><param name=\"select\">"
                       "<term type=\"eval\" value=\"b\" result=\"c\"/></param></rule></item>"
                       "<item name=\"p\" level=\"4\" path=\"html/body/div/p[2]\"/>")
            .arg(QString(156, QLatin1Char('x')), fullResult));
}

TEST_F(RunLog, ReportEntersErrorsWhereTheyHappened)
{
    session.RequireReport();
    IReport &report = *session.Report();
    Rule rule("content");
    // With no node open there is no item to mark, so this error leaves no trace in the site.
    report.Error(std::runtime_error("before any node"));
    report.EnterNode(Enter("/html/body", 2));
    // With a node but no rule open, the message becomes the error attribute of the item. The later
    // errors inside the rule leave it as it is.
    report.Error(EZelError(QStringLiteral("Fehler am Knoten")));
    report.EnterRule(rule);
    // The failed expression becomes the value of an error term, the second argument picks the
    // param element, and the message of the wrapped exception becomes the result.
    report.Error(EValError(QStringLiteral("preis * 2"), QStringLiteral("select"),
                           std::make_exception_ptr(EZelError(QStringLiteral("Ungültiger Ausdruck")))));
    // A parameter error has no expression, so the message itself is the term's value and there is
    // no result attribute.
    report.Error(EParamError(QStringLiteral("Falscher Wert"), parTarget));
    // Here the text comes from the wrapped exception, while the outer one only tells which
    // parameter was concerned.
    report.Error(EOuterParamError(std::make_exception_ptr(EZelError(QStringLiteral("Innen"))), parTitle));
    // An error that names no parameter marks the open rule as a whole.
    report.Error(EZelError(QStringLiteral("Regel gescheitert")));
    EXPECT_EQ(SiteContent(report.Report()),
              QStringLiteral("<item name=\"body\" level=\"2\" path=\"html/body\" error=\"Fehler am Knoten\">"
                             "<rule name=\"content\" error=\"Regel gescheitert\">"
                             "<param name=\"select\"><term type=\"error\" value=\"preis * 2\" "
                             "result=\"Ung&#xFC;ltiger Ausdruck\"/></param>"
                             "<param name=\"target\"><term type=\"error\" value=\"Falscher Wert\"/></param>"
                             "<param name=\"title\"><term type=\"error\" value=\"Innen\"/></param>"
                             "</rule></item>"));
}

TEST_F(RunLog, ErrorLogCountsAndMarksFatalErrors)
{
    IErrorLog &log = session.ErrorLog();
    // An abort entered into an empty log is ignored: it is not counted, not fatal and not listed.
    // The same call further down, with errors already present, is both listed and counted.
    log.Enter(EZelAbort(), nullptr);
    EXPECT_FALSE(log.HasErrors());
    EXPECT_FALSE(log.FatalError());
    EXPECT_EQ(Attribute(log.Report(), "/error/@count"), QStringLiteral("0"));
    EXPECT_EQ(SiteContent(log.Report()), QString());

    Rule rule("attr");
    TContext &context = Enter("/html/body/div/p[2]", 4);
    // The context supplies the item's rule and path attributes; entries made with a null context
    // have neither.
    context.Rule = &rule;
    EZelError detailed(QStringLiteral("Quelle fehlt"), QStringLiteral("Zeile 1"));
    // The blank detail is skipped, so only "Zeile 1" and "Zeile 2" become entries. AddProvError
    // below differs: its empty name is kept as an empty entry.
    detailed.AddDetails({QStringLiteral("  "), QStringLiteral("Zeile 2")});
    log.Enter(detailed, &context);
    // An ordinary EZelError does not make the log fatal; the flag checked further down comes from
    // what is entered after it.
    EXPECT_FALSE(log.FatalError());
    log.Enter(std::runtime_error("out of memory"), nullptr);
    // A summary error is listed as an item but does not raise the count, since it only sums up
    // errors already entered.
    log.Enter(ETotalErr(QStringLiteral("Bei der Ausführung sind 2 Fehler aufgetreten")), nullptr);
    log.Enter(EZelAbort(), nullptr);
    log.AddProvError(QStringLiteral("Die Mediumdatei \"a.png\" kann nicht gefunden werden"),
                     {QStringLiteral("page.htm"), QString(), QStringLiteral("sub/b.htm")});
    EXPECT_TRUE(log.FatalError());
    // Five items but a count of four: the detailed error, the runtime error, the abort and the
    // missing medium count, the summary does not.
    EXPECT_EQ(log.Count(), 4);

    TXMLDOMDocument &document = log.Report();
    EXPECT_EQ(Attribute(document, "/error/@count"), QStringLiteral("4"));
    EXPECT_EQ(SiteContent(document),
              QStringLiteral("<item rule=\"attr\" path=\"//html/body/div/p[2]\" value=\"Quelle fehlt\">"
                             "<entry>Zeile 1</entry><entry>Zeile 2</entry></item>"
                             "<item value=\"out of memory\"/>"
                             "<item value=\"Bei der Ausf&#xFC;hrung sind 2 Fehler aufgetreten\"/>"
                             "<item value=\"Abbruch durch Benutzer\"/>"
                             "<item value=\"Die Mediumdatei &quot;a.png&quot; kann nicht gefunden werden\">"
                             "<entry>page.htm</entry><entry/><entry>sub/b.htm</entry></item>"));

    log.Clear();
    EXPECT_FALSE(log.HasErrors());
    EXPECT_FALSE(log.FatalError());
    // Clear puts the log back into its first state, so an abort is ignored once more. The document
    // is asked for again rather than read through the reference taken before Clear.
    log.Enter(EZelAbort(), nullptr);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(SiteContent(log.Report()), QString());
}

TEST_F(RunLog, NestedReportIsCopiedOrLinked)
{
    session.RequireReport();
    IReport &report = *session.Report();
    Rule call("call"), inner("content");
    // A node and a rule must be open here, because the nested report is noted on the rule that is
    // current when it is merged.
    report.EnterNode(Enter("/html/body", 2));
    report.EnterRule(call);

    // A nested run held in memory: its site follows ours with its own level, "offset" on the rule.
    TSession child;
    session.AssignTo(child, {});
    // The child gets a report because its parent has one. The ASSERT stops the test before the
    // pointer is used below.
    ASSERT_TRUE(child.HasReport());
    child.TargetName().SetStored(QStringLiteral("/out/inner.htm"));
    child.Report()->EnterNode(Enter("/html/body/div", 3));
    child.Report()->EnterRule(inner);
    child.Report()->RuleValue(QStringLiteral("from child"));
    // Merging appends the child's site behind ours and marks our open rule: target is the child's
    // stored file name, and offset 1 leads from site 1 to site 2.
    session.AssignFrom(child, {}, true);
    // This reference is read again after later Include calls, so Report() must keep giving the
    // same living document.
    TXMLDOMDocument &document = report.Report();
    EXPECT_EQ(Attribute(document, "/report/site[1]/item/rule/@target"), QStringLiteral("/out/inner.htm"));
    EXPECT_EQ(Attribute(document, "/report/site[1]/item/rule/@offset"), QStringLiteral("1"));
    EXPECT_EQ(Attribute(document, "/report/site[2]/@level"), QStringLiteral("1"));
    EXPECT_EQ(Attribute(document, "/report/site[2]/item/rule/@value"), QStringLiteral("from child"));

    // Without noExit nothing is merged.
    session.AssignFrom(child, {}, false);
    // The count stays at two, our own site and the one merged before.
    EXPECT_EQ(report.Report().SelectNodes(QStringLiteral("/report/site")).size(), 2u);

    // An outermost run's report: its levels are raised; the offset counts our sites.
    TSession outermost;
    outermost.RequireReport();
    // The outermost run's site has level 0 in its own report and becomes level 1 here. Two sites
    // stand before it, so the offset on the same rule is overwritten with 2.
    report.Include(outermost.Report()->Report());
    EXPECT_EQ(Attribute(document, "/report/site[3]/@level"), QStringLiteral("1"));
    EXPECT_EQ(Attribute(document, "/report/site[1]/item/rule/@offset"), QStringLiteral("2"));

    // A nested report saved to a file is only linked.
    child.ReportStore().SetByCall(QStringLiteral("inner-report.xml"));
    report.Include(child.Report()->Report());
    // The relative name is expanded with the folders the child took from its parent, and the link
    // holds the full path. The number of sites stays at three.
    EXPECT_EQ(Attribute(document, "/report/site[1]/item/rule/@link"), dir.filePath("inner-report.xml"));
    EXPECT_EQ(report.Report().SelectNodes(QStringLiteral("/report/site")).size(), 3u);

    // An empty document or one with an empty root changes nothing.
    TXMLDOMDocument empty;
    // First a document without a root, then one whose root has no site; both must pass without a
    // new site or a failure.
    report.Include(empty);
    ASSERT_TRUE(empty.LoadXml("<report/>"));
    report.Include(empty);
    EXPECT_EQ(report.Report().SelectNodes(QStringLiteral("/report/site")).size(), 3u);
}

TEST_F(RunLog, NestedErrorAndSessionLogsAreMerged)
{
    session.SetDebug(TSession::DebugSessionLog);
    TSession child;
    session.AssignTo(child, {});
    child.ErrorLog().Enter(EZelError(QStringLiteral("Im Kind")), nullptr);
    // The summary is not counted in the child, and merging must not count it either: the parent
    // ends up with 1, not 2.
    child.ErrorLog().Enter(ETotalErr(QStringLiteral("Summe")), nullptr);
    ASSERT_TRUE(child.HasSessionLog());
    // The child's file is reported before the parent's, as a nested run ends first. The nesting in
    // the session log must not depend on that order.
    child.OnReportSave(1, QStringLiteral("/out/child.htm"));
    session.OnReportSave(0, QStringLiteral("/out/page.htm"));
    session.AssignFrom(child, {}, true);

    EXPECT_EQ(session.ErrorLog().Count(), 1);
    EXPECT_FALSE(session.ErrorLog().FatalError());
    TXMLDOMDocument &errors = session.ErrorLog().Report();
    EXPECT_EQ(Attribute(errors, "/error/@count"), QStringLiteral("1"));
    // The error log puts the child's site beside the parent's, as site 2 with level 1, although
    // the parent has no errors of its own. The session log below nests the child's site inside the
    // parent's instead.
    EXPECT_EQ(Attribute(errors, "/error/site[2]/item[1]/@value"), QStringLiteral("Im Kind"));
    EXPECT_EQ(Attribute(errors, "/error/site[2]/@level"), QStringLiteral("1"));

    TXMLDOMDocument &files = session.SessionLog()->Report();
    EXPECT_EQ(Attribute(files, "/session/site/item/@path"), QStringLiteral("/out/page.htm"));
    EXPECT_EQ(Attribute(files, "/session/site/site/item/@path"), QStringLiteral("/out/child.htm"));

    // A child without errors adds nothing to the error log.
    TSession clean;
    session.AssignTo(clean, {});
    // The count stays at two sites, the parent's and the first child's.
    session.AssignFrom(clean, {}, true);
    EXPECT_EQ(session.ErrorLog().Report().SelectNodes(QStringLiteral("/error/site")).size(), 2u);
}

TEST_F(RunLog, SessionMakesLogsOnDemand)
{
    // Each flag must bring its own log and no other; zero brings none, and the flags can be joined
    // with a bitwise or. The error log needs no flag and is there in each case.
    const struct
    {
        int debug;
        bool report, catalog, sessionLog;
    } cases[] = {
        {0, false, false, false},
        {TSession::DebugReport, true, false, false},
        {TSession::DebugCatalog, false, true, false},
        {TSession::DebugSessionLog, false, false, true},
        {TSession::DebugReport | TSession::DebugCatalog | TSession::DebugSessionLog, true, true, true},
    };
    for (const auto &c : cases) {
        // A new session for each case, because a log once made is not removed by a later SetDebug.
        TSession fresh;
        fresh.SetDebug(c.debug);
        EXPECT_EQ(fresh.HasReport(), c.report) << c.debug;
        EXPECT_EQ(fresh.HasCatalog(), c.catalog) << c.debug;
        EXPECT_EQ(fresh.HasSessionLog(), c.sessionLog) << c.debug;
        EXPECT_FALSE(fresh.ErrorLog().HasErrors());
    }

    // Naming a log's file asks for the log; a log once made stays the same object.
    session.ReportStore().SetByRule(QStringLiteral("r.xml"));
    session.CatalogStore().SetByCall(QStringLiteral("c.xml"));
    session.SessionStore().SetByRule(QStringLiteral("s.xml"));
    ASSERT_TRUE(session.HasReport() && session.HasCatalog() && session.HasSessionLog());
    IReport *report = session.Report();
    // Asking again, now by flag, must neither replace the report nor drop the session log, which
    // this flag does not name.
    session.SetDebug(TSession::DebugReport);
    EXPECT_EQ(session.Report(), report);
    EXPECT_TRUE(session.SessionLog()->IsIndependent());

    // A child takes a report and an inherited session log, never a catalog.
    TSession child;
    session.AssignTo(child, {});
    // The flag is ignored here because a child leaves the catalog to the outermost session.
    child.SetDebug(TSession::DebugCatalog);
    EXPECT_TRUE(child.HasReport());
    EXPECT_FALSE(child.HasCatalog());
    ASSERT_TRUE(child.HasSessionLog());
    EXPECT_FALSE(child.SessionLog()->IsIndependent());
    // The inherited session log is never written itself: its store forgets its file when asked.
    child.SessionStore().SetByCall(QStringLiteral("child-session.xml"));
    child.SessionLog()->Add(QStringLiteral("/out/a.htm"));
    EXPECT_FALSE(child.SessionStore().Given());

    // An error is entered first so that Clear has something to reset in the error log too.
    session.ErrorLog().Enter(EZelError(QStringLiteral("Fehler")), nullptr);
    // After this the session has none of the three logs, so the report pointer taken above must
    // not be used any more.
    session.Clear();
    EXPECT_FALSE(session.HasReport());
    EXPECT_FALSE(session.HasCatalog());
    EXPECT_FALSE(session.HasSessionLog());
    EXPECT_FALSE(session.ErrorLog().HasErrors());
    EXPECT_FALSE(session.ErrorLog().FatalError());
}

TEST_F(RunLog, CatalogListsTheProvidersMediaOnce)
{
    session.SetDebug(TSession::DebugCatalog);
    TSession empty;
    // A session without media still gives a catalog document with its root and level, just without
    // items.
    empty.RequireCatalog();
    TXMLDOMDocument &none = empty.Catalog()->Report();
    EXPECT_EQ(SiteContent(none, "/catalog"), QString());
    EXPECT_EQ(Attribute(none, "/catalog/@level"), QStringLiteral("0"));

    const QString file = dir.filePath(QStringLiteral("logo.css"));
    QFile css(file);
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("p{}");
    // The file is closed before the catalog is built, so its three bytes are on disk and the item
    // can show size 3.
    css.close();
    TProvider &provider = *session.Provider();
    // Added as b, a, c but listed by name. Only the file medium gets a path attribute, as text and
    // binary data are held in memory.
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("b.txt"), QStringLiteral("abc")));
    provider.Add(std::make_unique<TBinMedium>(QStringLiteral("a.bin"), QByteArray("\x01\x02", 2)));
    provider.Add(std::make_unique<TFileMedium>(QStringLiteral("c.css"), file));
    TXMLDOMDocument &catalog = session.Catalog()->Report();
    const QString expected = QStringLiteral("<item name=\"a.bin\" type=\"bin\" defs=\"1\" size=\"2\"/>"
                                            "<item name=\"b.txt\" type=\"txt\" defs=\"1\" size=\"3\"/>"
                                            "<item name=\"c.css\" type=\"file\" defs=\"1\" size=\"3\" "
                                            "path=\"%1\"/>")
                                 .arg(file);
    EXPECT_EQ(SiteContent(catalog, "/catalog"), expected);
    // A second call to Report() must give the same three items and not append them again.
    EXPECT_EQ(SiteContent(session.Catalog()->Report(), "/catalog"), expected);
}

TEST_F(RunLog, LogsAreSavedAsLogAndDebugFiles)
{
    session.SetDebug(TSession::DebugReport);
    session.ExecTime = 42;
    session.ReportStore().SetByCall(QStringLiteral("run.xml"));
    // Set by hand to show that new content resets it: once a node has been entered, the store no
    // longer counts as saved.
    session.ReportStore().Stored = true;
    session.Report()->EnterNode(Enter("/html/body", 2));
    EXPECT_FALSE(session.ReportStore().Stored);
    // The relative name is saved in the temporary folder, and the site's filename attribute holds
    // the full path.
    session.Report()->SaveToLogFile(QStringLiteral("run.xml"));
    session.Report()->SaveToDebugFile(5, QStringLiteral("Report"));
    // The error log is empty, so no debug file is written for it, as checked below.
    session.ErrorLog().SaveToDebugFile(4, QStringLiteral("Errors"));

    TXMLDOMDocument saved;
    ASSERT_TRUE(saved.Load(dir.filePath(QStringLiteral("run.xml"))));
    // The processing instruction stands beside the root element, so it is looked up from the
    // document and compared by its content.
    EXPECT_EQ(Attribute(saved, "/processing-instruction('zel-app')"),
              QStringLiteral("progid=\"zep.report\""));
    EXPECT_EQ(Attribute(saved, "/report/site/@filename"), dir.filePath(QStringLiteral("run.xml")));
    EXPECT_EQ(Attribute(saved, "/report/site/@level"), QStringLiteral("0"));
    EXPECT_EQ(Attribute(saved, "/report/site/@index"), QStringLiteral("0"));
    EXPECT_EQ(Attribute(saved, "/report/site/@time"), QStringLiteral("42"));
    EXPECT_EQ(Attribute(saved, "/report/site/@procname"), QStringLiteral("ZEL-Processor"));
    EXPECT_EQ(Attribute(saved, "/report/site/item/@path"), QStringLiteral("html/body"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Debug Report.xml"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Debug Errors.xml"))));

    TSession child;
    session.AssignTo(child, {});
    child.SetDebug(TSession::DebugSessionLog);
    child.SessionLog()->SaveToDebugFile(7, QStringLiteral("Session"));
    TXMLDOMDocument nested;
    // A nested session puts its index in brackets into the name of its debug file, so that it does
    // not overwrite the outermost one's "Debug Session.xml".
    ASSERT_TRUE(nested.Load(dir.filePath(QStringLiteral("Debug Session [1].xml"))));
    EXPECT_EQ(Attribute(nested, "/session/site/@level"), QStringLiteral("1"));
    EXPECT_EQ(Attribute(nested, "/session/site/@index"), QStringLiteral("1"));
}

// Report terms written by the store itself: a selection of a source and an expression evaluated against
// the store.
class RunLogStore : public StoreFixture
{
protected:
    // Opens a node and a rule in the report before the store does any work, since terms that
    // arrive outside a rule are dropped. SetDebug has to come before the first use of Report(), as
    // it creates the report. The rule member is already built when this body runs.
    RunLogStore()
    {
        session.ZelVersion = vers30;
        session.SetDebug(TSession::DebugReport);
        EXPECT_TRUE(page.LoadXml("<html><body/></html>"));
        context.Init();
        context.HtmlNode = page.DocumentElement();
        session.Report()->EnterNode(context);
        session.Report()->EnterRule(rule);
    }

    QString Terms() { return SiteContent(session.Report()->Report(), "/report/site/item/rule"); }

    TXMLDOMDocument page;
    TContext context;
    Rule rule{"source"};
};

TEST_F(RunLogStore, SelectionOfASourceIsReported)
{
    // Two of the three children match "a", so the term reads "<[2]>". It is filed under "source",
    // the parameter whose value was selected from.
    TAddSource source;
    source.Value = QStringLiteral("<list><a>1</a><b>2</b><a>3</a></list>");
    source.Select = QStringLiteral("a");
    source.Deep = true;
    store.AddIntValue(source);
    EXPECT_EQ(Terms(),
              QStringLiteral("<param name=\"source\"><term type=\"trans\" value=\"&lt;[2]&gt;\"/></param>"));
}

TEST_F(RunLogStore, ExpressionTermsGoIntoTheReport)
{
    TSource evaluator(session);
    evaluator.Init();
    evaluator.AddValue(QStringLiteral("<order id='7'><item><price>12.5</price></item></order>"), QString());
    // The evaluator wraps the loaded XML in a root element "source", which is why the path does
    // not start at "order".
    context.SourceNode = evaluator.Document().SelectSingleNode(QStringLiteral("/source/order"));
    // The parameter in the frame decides which param element of the report receives the terms; the
    // string "select" in the second frame leads to the same one.
    const TExprFrame frame{&evaluator.Expressions(), &context, parSelect};
    // The price 12.5 is formatted with "0.00" to "12.50". This leaves two terms: a "trans" term
    // for the inner path with 12.5 and an "eval" term with the final 12.50.
    const Functs::TItemPtr tree = TExplorer::Parse(QStringLiteral("format{item/price||0.00}"), frame);
    EXPECT_EQ(TExplorer::Evaluate(tree.get(), nullptr, nullptr, frame)->AsValue(), QStringLiteral("12.50"));
    TFrame sourceFrame{&evaluator, &context, QStringLiteral("select")};
    // The label is the order's id. The report shows the node as "<order #7>" and the result as
    // "Label=7".
    EXPECT_EQ(evaluator.NodeLabel(context.SourceNode, sourceFrame), QStringLiteral("7"));
    EXPECT_EQ(evaluator.Nodes(QStringLiteral("item"), sourceFrame).size(), 1u);
    context.Rule = &rule;
    // Stands in for a client that knows a single name. The number 5 comes back as the text "5" and
    // is reported as an "ext" term.
    session.OnGetSource = [](const QString &value, QVariant &result, IZelInfo *) {
        if (value == QLatin1String("client"))
            result = 5;
    };
    EXPECT_EQ(evaluator.Value(QStringLiteral("client"), sourceFrame), QStringLiteral("5"));
    // The evaluator is closed before the report is read, so the terms must not depend on its
    // source document.
    evaluator.Done();

    TXMLDOMDocument &report = session.Report()->Report();
    // Several terms share the same param element, so each is picked by its type, value or result
    // and not by position.
    EXPECT_EQ(
        Attribute(report, "//param[@name='select']/term[@type='trans' and @value='item/price']/@result"),
        QStringLiteral("12.5"));
    EXPECT_EQ(Attribute(report, "//param[@name='select']/term[@type='eval']/@result"),
              QStringLiteral("12.50"));
    EXPECT_EQ(Attribute(report, "//param[@name='select']/term[@result='Label=7']/@value"),
              QStringLiteral("<order #7>"));
    EXPECT_EQ(Attribute(report, "//param[@name='select']/term[@type='trans' and @value='item']/@result"),
              QStringLiteral("<[1]>"));
    EXPECT_EQ(Attribute(report, "//param[@name='select']/term[@type='ext' and @value='client']/@result"),
              QStringLiteral("5"));
}

} // namespace
