/*
 * Checks how the logs of a template run become HTML pages. The fixture runs a small template in
 * its constructor, with one rule that succeeds and one that fails, so both the report and the
 * error log have entries before a test body starts. The tests then request the pages, read their
 * table cells by XPath, and vary the settings that decide whether a page is rendered or written to
 * disk.
 */
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"
#include "templateproc/document/Zep.LogPage.h"

#include <QFile>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

// The texts of the page's table cells, joined by "|".
std::string Cells(TXMLDOMDocument *page, const char *xpath)
{
    // The fixed text tells a page that was not rendered from a page without matching cells, which
    // gives an empty string.
    if (!page)
        return "no page";
    QStringList texts;
    for (xmlNode *cell : page->SelectNodes(QString::fromUtf8(xpath))) {
        xmlChar *text = xmlNodeGetContent(cell);
        texts << QString::fromUtf8(reinterpret_cast<const char *>(text));
        xmlFree(text);
    }
    return S(texts.join(QLatin1Char('|')));
}

// A run of a small template with one failing rule, whose logs then render their pages.
class LogPage : public testing::Test
{
protected:
    LogPage()
    {
        session.ReportPath().SetByCall(dir.path());
        session.RequireReport();
        session.RenderLog = RenderLogPage;
        source.Init();
        source.AddValue(QStringLiteral("<data><name>Anna</name></data>"), QString());
        document.Init();
        document.SetText(
            QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                           "<body><p zel:content=\"/source/data/name\"/><i zel:content=\"'a'b'\"/>"
                           "</body></html>"));
        // The failing rule goes to the error log only; the run as a whole still answers true.
        EXPECT_TRUE(document.Execute());
        // In XPath 1.0 a name without prefix matches only elements in no namespace, so the queries
        // on the XHTML pages need a prefix bound to it.
        TNamespaces namespaces;
        namespaces.Add(QStringLiteral("h"), QLatin1String(TZelBase::XhtmlNamespace));
        FNamespaces = namespaces;
    }
    ~LogPage() override
    {
        document.Done();
        source.Done();
    }

    TXMLDOMDocument *Page(ISiteLog &log)
    {
        TXMLDOMDocument *page = log.HtmlReport(QString());
        if (page)
            page->SetSelectionNamespaces(FNamespaces);
        return page;
    }

    QTemporaryDir dir;
    // The three members below take the session in their constructors, so it has to be declared
    // before them.
    TSession session;
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};

private:
    TNamespaces FNamespaces;
};

TEST_F(LogPage, TheBuiltInPagesListTheRulesAndTheErrors)
{
    EXPECT_EQ(Cells(Page(*session.Report()), "//h:tr/h:td[2]"), "content|content");
    // The failed rule has no value; its cell keeps a blank.
    EXPECT_EQ(Cells(Page(*session.Report()), "//h:tr/h:td[4]"), "Anna| ");
    TXMLDOMDocument *errors = Page(session.ErrorLog());
    EXPECT_EQ(Cells(errors, "//h:tr/h:td[1]"), "content");
    EXPECT_EQ(Cells(errors, "//h:tr/h:td[2]"), "//html/body/i");
    // Only the start is compared, so the cell may hold more text after the message.
    EXPECT_TRUE(Cells(errors, "//h:tr/h:td[3]").starts_with("Berechnung von \"'a'b'\" gescheitert"))
        << Cells(errors, "//h:tr/h:td[3]");
    EXPECT_EQ(Cells(errors, "//h:p/h:span"), "1");
}

TEST_F(LogPage, NoPagesInARunThatRendersPagesOrWithoutARenderer)
{
    session.CreateReports = TSession::ReportsNoHtml;
    EXPECT_EQ(session.Report()->HtmlReport(QString()), nullptr);
    // The flag is cleared again so that the missing renderer is the only reason left for the null
    // page.
    session.CreateReports = 0;
    session.RenderLog = nullptr;
    EXPECT_EQ(session.ErrorLog().HtmlReport(QString()), nullptr);
}

TEST_F(LogPage, BuildHtmlWritesThePageOnlyWhenAskedTo)
{
    session.ReportStore().SetByCall(QStringLiteral("bericht.htm"));
    const QString file = dir.filePath(QStringLiteral("bericht.htm"));
    session.Report()->BuildHtml(false);
    EXPECT_FALSE(QFile::exists(file));
    // The page can be rendered here, so the file is missing above because of the false argument
    // and not because rendering failed.
    EXPECT_NE(session.Report()->HtmlReport(QString()), nullptr);
    session.Report()->BuildHtml(true);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("<h1>Transformationsbericht</h1>"));
}

TEST_F(LogPage, APageThatCannotBeRenderedGoesToTheErrorLog)
{
    // The catalog has no built-in page: without a template of its own it renders none.
    session.RequireCatalog();
    // The fixture's run has already logged an error, so the test compares counts instead of
    // expecting an empty log.
    const int before = session.ErrorLog().Report().SelectNodes(QStringLiteral("//item")).size();
    EXPECT_EQ(session.Catalog()->HtmlReport(QString()), nullptr);
    EXPECT_GT(int(session.ErrorLog().Report().SelectNodes(QStringLiteral("//item")).size()), before);
    EXPECT_NE(session.Catalog()->HtmlReport(QStringLiteral("res://REPORT")), nullptr);
}

} // namespace
