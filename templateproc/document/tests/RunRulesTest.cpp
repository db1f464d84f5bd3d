/*
 * Runs whole templates whose rules end the run early, halt it or set its title. Each test passes
 * its HTML to Run, which writes it to a file, loads and executes it, and then looks at the return
 * value, the written result and the state left in the session. The fixture supplies one source
 * with a name that the content rules can select.
 */
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

// Whole template runs of the rules that steer the run and describe its result.
class RunRules : public testing::Test
{
protected:
    RunRules()
    {
        session.TemplatePath().SetByCall(dir.path());
        source.Init();
        source.AddValue(QStringLiteral("<data><name>Anna</name></data>"), QString());
        document.Init();
    }
    ~RunRules() override
    {
        document.Done();
        source.Done();
    }

    bool Run(const QString &html)
    {
        // A test may run several templates on the same session, so the state of the previous run
        // is cleared first.
        session.Clear();
        session.Template = dir.filePath(QStringLiteral("t.htm"));
        QFile file(session.Template);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        // Closing flushes the buffered text; Load reads the file by its name right afterwards.
        file.close();
        document.Load();
        return document.Execute();
    }
    QString Result() const { return QString::fromUtf8(document.Output().Result()); }

    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};
};

TEST_F(RunRules, TemplateExitEndsTheRunWithoutResultAfterTheSourcesWereAdded)
{
    EXPECT_FALSE(Run(QStringLiteral(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
        "<zel:source name=\"extra\"><x>1</x></zel:source></head>"
        "<body><zel:template instruction=\"exit\"/><p zel:content=\"/source/data/name\"/></body></html>")));
    EXPECT_TRUE(Result().isEmpty()) << S(Result());
    EXPECT_TRUE(session.HasBreaks);
    // The source rule in the head took effect although the exit in the body left no result.
    EXPECT_NE(source.Document().SelectSingleNode(QStringLiteral("/source/extra/x")), nullptr);
}

TEST_F(RunRules, TheDocumentRulesTitleWinsOverHeadTitle)
{
    const QString head =
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                       "<head><title>Kopf</title>%1</head><body/></html>");
    EXPECT_TRUE(Run(head.arg(QStringLiteral("<zel:document title=\"Regel\"/>"))));
    EXPECT_EQ(S(session.Title), "Regel");
    // This rule gives an author but no title, so the head's "Kopf" counts; the "Regel" of the run
    // before must not remain.
    EXPECT_TRUE(Run(head.arg(QStringLiteral("<zel:document author=\"Eva\"/>"))));
    EXPECT_EQ(S(session.Title), "Kopf");
}

TEST_F(RunRules, DebugHaltStillWritesTheResult)
{
    EXPECT_TRUE(Run(QStringLiteral(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><body>"
        "<hr><zel:debug halt=\"true\">'halt'</zel:debug></hr><p zel:content=\"/source/data/name\">alt</p>"
        "</body></html>")));
    // The paragraph after the halt is written unprocessed: it keeps its content attribute and the
    // old text "alt" instead of "Anna".
    EXPECT_TRUE(Result().contains(QStringLiteral("content=\"/source/data/name\">alt</p>"))) << S(Result());
}

} // namespace
