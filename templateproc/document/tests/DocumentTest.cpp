/*
 * Runs small templates through TDocument and checks the result text, the session's state and the
 * error log. The fixture supplies one data store with the name Anna, which the templates read as
 * /source/data/name. Tests load by SetText, or by RunText and Load when a file is needed, then
 * call Execute and read the output through Result(). The session is shared by all runs within a
 * test, so a test that runs twice either resets what matters or relies on what the first run left.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Converted to std::string so that a failed comparison prints readable text.
std::string S(const QString &text)
{
    return text.toStdString();
}

// A template document over a data store whose session keeps its folders in a fresh temporary folder.
class Document : public testing::Test
{
protected:
    // The source is initialised before the value is added, and the document comes last; the
    // destructor goes the opposite way.
    Document()
    {
        session.TemplatePath().SetByCall(dir.path());
        source.Init();
        source.AddValue(QStringLiteral("<data><name>Anna</name></data>"), QString());
        document.Init();
    }
    ~Document() override
    {
        document.Done();
        source.Done();
    }

    QString Write(const QString &name, const QByteArray &content) const
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        // EXPECT instead of ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. The file is closed on return, so its content is on disk
        // before the name is used.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return fileName;
    }
    // The result without the indentation the writer adds.
    QString Result() const
    {
        // Reading Output().Result() is also what makes the output write its text, so the moment of
        // this call matters in the tests. Only white space between two tags goes; the line break
        // after the last tag stays, which is why expected endings carry "\n".
        return QString::fromUtf8(document.Output().Result())
            .replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    }
    QString ErrorLog() { return QString::fromUtf8(session.ErrorLog().Report().Xml()); }
    // Runs the template text in the current language version.
    bool RunText(const QString &html)
    {
        // Drops what the run before left in the session. Without it a title set by one template
        // would still be there, and TakeTitle would ignore the next one's head title.
        session.Clear();
        session.Template = Write(QStringLiteral("t.htm"), html.toUtf8());
        document.Load();
        return document.Execute();
    }

    // Members are destroyed in reverse order: the document goes before the source, include and
    // session it refers to, and the folder goes last.
    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};
};

TEST_F(Document, ThePrefixOfTheTemplateLanguageIsFoundAndItsDeclarationStripped)
{
    // In the first case the root binds x, so the comment starting with "x:" disappears, the other
    // one stays, and the root loses its declaration after the walk.
    const struct
    {
        const char *Template;
        const char *Prefix;
        const char *Result;
    } cases[] = {
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:x=\"urn:xslt-zel\"><body>"
         "<!--x:note--><!--kept--><p x:content=\"/source/data/name\"/></body></html>",
         "x", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><!--kept--><p>Anna</p></body></html>"},
        // Declared on an inner element only: the prefix is the default one, and the inner declaration
        // is no concern of the run.
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
         "<p xmlns:zel=\"urn:xslt-zel\" zel:content=\"/source/data/name\"/></body></html>",
         "zel",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p "
         "xmlns:zel=\"urn:xslt-zel\">Anna</p></body></html>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Template);
        document.SetText(QString::fromUtf8(c.Template));
        EXPECT_TRUE(document.Execute());
        EXPECT_EQ(S(session.ZelPrefix), c.Prefix);
        EXPECT_EQ(session.MimeType, mimeHtml);
        EXPECT_FALSE(session.HasBreaks);
        // Only the end is compared, so whatever the writer puts before the html element does not
        // matter.
        EXPECT_TRUE(S(Result()).ends_with(std::string(c.Result) + "\n")) << S(Result());
    }
}

TEST_F(Document, ATemplateWithoutRulesIsNoTemplate)
{
    session.Template = Write(QStringLiteral("plain.xhtml"),
                             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>x</p></body></html>");
    document.Load();
    // Already true after loading, because FindPrefix found no declaration on the root; the
    // exception comes only with the run.
    EXPECT_TRUE(session.Empty);
    const QString message = Caught<EZelEmpty>([&] { document.Execute(); }).message();
    EXPECT_TRUE(message.contains(session.Template)) << S(message);
    // Run clears the output at its start and throws before handing the document over, so nothing
    // is left to read.
    EXPECT_TRUE(Result().isEmpty());
}

// The result's text is written when it is read: loading the next template must not change it, and a
// run without a result leaves none.
TEST_F(Document, TheResultBelongsToTheLastRun)
{
    const QString first =
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                       "<body><p zel:content=\"/source/data/name\"/></body></html>");
    const QString second =
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                       "<body><i zel:content=\"concat('Frau ', /source/data/name)\"/></body></html>");
    const QString plain =
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>x</body></html>");
    document.SetText(first);
    EXPECT_TRUE(document.Execute());
    // The first result has not been read yet, so its document moves into the output and the second
    // template gets a new one. The next line then writes the text from the kept document.
    document.SetText(second);
    EXPECT_TRUE(Result().endsWith(QStringLiteral("<body><p>Anna</p></body></html>\n"))) << S(Result());
    EXPECT_TRUE(document.Execute());
    EXPECT_TRUE(Result().endsWith(QStringLiteral("<body><i>Frau Anna</i></body></html>\n"))) << S(Result());
    // Read before the next load, and read again after it.
    document.SetText(first);
    // Here the text was written before the load. SetText therefore reuses the document, and the
    // answer comes from the stored bytes.
    EXPECT_TRUE(Result().endsWith(QStringLiteral("<i>Frau Anna</i></body></html>\n"))) << S(Result());
    EXPECT_TRUE(document.Execute());
    document.SetText(plain);
    // The run fails, yet it has cleared the output first, so the result of the run before must not
    // show up again.
    EXPECT_THROW(document.Execute(), EZelEmpty);
    EXPECT_TRUE(Result().isEmpty()) << S(Result());
}

TEST_F(Document, TheTitleComesFromHeadTitleUnlessTheSessionHasOne)
{
    const char *const text = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                             "<title zel:content=\"concat('Kunde ', /source/data/name)\"/></head></html>";
    // The title is taken after the walk, so the first case sees the computed text: 'Kunde ' and
    // Anna give "Kunde Anna". In the second, TakeTitle returns at once because the session already
    // has a title.
    const struct
    {
        const char *Preset;
        const char *Title;
    } cases[] = {{"", "Kunde Anna"}, {"Gesetzt", "Gesetzt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Preset);
        session.Title = QString::fromUtf8(c.Preset);
        // Set to false before each run, so that true afterwards shows that this run took the
        // title.
        session.DirtySysInfo = false;
        document.SetText(QString::fromUtf8(text));
        EXPECT_TRUE(document.Execute());
        EXPECT_EQ(S(session.Title), c.Title);
        EXPECT_EQ(session.DirtySysInfo, *c.Preset == 0);
    }
}

TEST_F(Document, LoadErrorsNameTheirKind)
{
    // The unclosed element makes the text malformed. The message must carry the label that SetText
    // passes to the loader, and below the one that Load passes.
    EXPECT_TRUE(Caught<EDomError>([&] { document.SetText(QStringLiteral("<p>")); })
                    .message()
                    .contains(QStringLiteral("Vorlage")));
    session.Template = dir.filePath(QStringLiteral("missing.xhtml"));
    EXPECT_TRUE(
        Caught<EDomError>([&] { document.Load(); }).message().contains(QStringLiteral("Vorlagendatei")));
}

TEST_F(Document, FailuresOutsideTheRulesAreWrappedInTheOutermostRunOnly)
{
    // The callback runs inside Run before the walk starts, so a plain standard exception reaches
    // the last handler of Execute.
    session.OnTransform = [](int, const QString &, const QString &) { throw std::runtime_error("kaputt"); };
    document.SetText(QStringLiteral("<p xmlns:zel=\"urn:xslt-zel\" zel:content=\"'a'\"/>"));
    const EZelError error = Caught<EZelError>([&] { document.Execute(); });
    EXPECT_EQ(S(error.message()), "Fehler bei der Ausführung");
    ASSERT_NE(error.Inner(), nullptr);
    EXPECT_STREQ(error.Inner()->what(), "kaputt");
    // The same template can run again without loading, since the first attempt ended before the
    // walk touched it. At level 1 the exception must arrive with its own type.
    session.Level = 1;
    EXPECT_THROW(document.Execute(), std::runtime_error);
}

TEST_F(Document, MediaNeverProvidedAreReportedAfterAnOutermostRun)
{
    // Two references to the same name form one chain, so a single report should list both places.
    TProvider &provider = *session.Provider();
    provider.Add(
        std::make_unique<TLinkMedium>(QStringLiteral("bild.png"), QStringLiteral("/html/body/img[1]")));
    provider.Add(
        std::make_unique<TLinkMedium>(QStringLiteral("bild.png"), QStringLiteral("/html/body/img[2]")));
    const char *const text = "<p xmlns:zel=\"urn:xslt-zel\" zel:content=\"'a'\"/>";
    // At level 1 ReportMissingLinks returns early, so the log must not mention the medium until
    // the run at level 0.
    session.Level = 1;
    document.SetText(QString::fromUtf8(text));
    EXPECT_TRUE(document.Execute());
    EXPECT_FALSE(ErrorLog().contains(QStringLiteral("bild.png"))) << S(ErrorLog());
    session.Level = 0;
    document.SetText(QString::fromUtf8(text));
    EXPECT_TRUE(document.Execute());
    const QString log = ErrorLog();
    // Either form is accepted, because the serialised log may hold the quotes escaped or as they
    // are.
    EXPECT_TRUE(
        log.contains(QStringLiteral("Die Mediumdatei &quot;bild.png&quot; kann nicht gefunden werden")) ||
        log.contains(QStringLiteral("Die Mediumdatei \"bild.png\" kann nicht gefunden werden")))
        << S(log);
    EXPECT_LT(log.indexOf(QStringLiteral("/html/body/img[1]")),
              log.indexOf(QStringLiteral("/html/body/img[2]")));
    // indexOf gives -1 for a missing text, which would also satisfy the order check above, so the
    // first place must be shown to be present.
    EXPECT_NE(log.indexOf(QStringLiteral("/html/body/img[1]")), -1);
}

TEST_F(Document, TemplateExitEndsTheRunWithoutResultAfterTheSourcesWereAdded)
{
    // The source rule stands in the head, ahead of the exit in the body, so its data must have
    // arrived although the run returns false. The output stays empty because Run returns before
    // handing the document over.
    EXPECT_FALSE(RunText(QStringLiteral(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
        "<zel:source name=\"extra\"><x>1</x></zel:source></head>"
        "<body><zel:template instruction=\"exit\"/><p zel:content=\"/source/data/name\"/></body></html>")));
    EXPECT_TRUE(Result().isEmpty()) << S(Result());
    EXPECT_TRUE(session.HasBreaks);
    EXPECT_NE(source.Document().SelectSingleNode(QStringLiteral("/source/extra/x")), nullptr);
}

TEST_F(Document, TheDocumentRulesTitleWinsOverHeadTitle)
{
    const QString head =
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                       "<head><title>Kopf</title>%1</head><body/></html>");
    EXPECT_TRUE(RunText(head.arg(QStringLiteral("<zel:document title=\"Regel\"/>"))));
    EXPECT_EQ(S(session.Title), "Regel");
    // This document rule sets no title, so the session's title is still empty after the walk and
    // the head title "Kopf" is taken.
    EXPECT_TRUE(RunText(head.arg(QStringLiteral("<zel:document author=\"Eva\"/>"))));
    EXPECT_EQ(S(session.Title), "Kopf");
}

TEST_F(Document, DebugHaltStillWritesTheResult)
{
    EXPECT_TRUE(RunText(QStringLiteral(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><body>"
        "<hr><zel:debug halt=\"true\">'halt'</zel:debug></hr><p zel:content=\"/source/data/name\">alt</p>"
        "</body></html>")));
    // The paragraph after the halt keeps its rule attribute and its old text "alt", which shows
    // that the walk stopped before it. Execute still returns true, since only an exit ends a run
    // without a result.
    EXPECT_TRUE(Result().contains(QStringLiteral("content=\"/source/data/name\">alt</p>"))) << S(Result());
}

} // namespace
