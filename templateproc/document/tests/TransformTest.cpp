/*
 * Tests the transform rule, which runs another template in a processor of its own and links the
 * surrounding element to the target. The fixture installs a factory that hands out test processors
 * and counts them, so a test can tell whether a nested run was started at all. Control goes from
 * the outer document to the rule, through the factory into the nested processor, and back as a
 * result or an exception. The kind of exception decides what happens to the outer run: a summary
 * of rule errors, another failure and an abort are each handled differently.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"
#include "templateproc/rules/Zep.Nested.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libxml/tree.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

// A processor as far as a transform rule uses it, over a template document of its own. Its run raises
// the summary of the rule errors after the result is written, as the processor facade does.
class TTestZep : public INestedZep
{
public:
    TTestZep()
    {
        source.Init();
        document.Init();
    }
    ~TTestZep() override
    {
        document.Done();
        source.Done();
    }

    TSession &Session() override { return session; }
    // The empty overrides accept the call and drop the value; of the file settings, only the
    // target is passed on to the session.
    void SetCreateFiles(TCreateFiles) override {}
    void SetTarget(const QString &fileName) override { session.TargetName().SetByCall(fileName); }
    void SetInput(const QString &) override {}
    void SetOutput(const QString &) override {}
    void SetInclude(const QString &) override {}
    void LoadTemplate(const QString &fileName) override
    {
        session.Template = fileName;
        document.Load();
    }
    void AddSource(const QVariant &value, const QString &name) override { source.AddValue(value, name); }
    bool Execute() override
    {
        // This is thrown before the document runs, so no rule error is counted and no summary is
        // raised.
        if (MissTemplate)
            throw EZelMiss();
        const bool result = document.Execute();
        // The count is taken after the document has run. One error gives the singular message, two
        // give "sind 2 Fehler", and none lets the document's own result through.
        const int errors = session.ErrorLog().Count();
        if (errors == 1)
            throw ETotalErr(QStringLiteral("Bei der Ausführung ist ein Fehler aufgetreten"));
        if (errors > 1)
            throw ETotalErr(QStringLiteral("Bei der Ausführung sind %1 Fehler aufgetreten").arg(errors));
        return result;
    }
    std::unique_ptr<TMedium> TakeSite() override { return nullptr; }

    // Makes every run fail as a run without template does.
    static inline bool MissTemplate = false;
    TSession session;
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};
};

const char *const Head = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">";

// A template run whose transform rules create their processors through the factory, which counts them.
class Transform : public testing::Test
{
protected:
    Transform()
    {
        session.TemplatePath().SetByCall(dir.path());
        source.Init();
        document.Init();
        // The factory is global and captures this fixture, so the destructor has to remove it;
        // otherwise a later call would use a destroyed object.
        SetZepFactory([this] {
            ++created;
            return std::make_unique<TTestZep>();
        });
    }
    ~Transform() override
    {
        SetZepFactory({});
        document.Done();
        source.Done();
    }

    // A template file of the head above and the body.
    QString Write(const QString &name, const QString &body) const
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QString::fromUtf8(Head) + body + QStringLiteral("</html>")).toUtf8());
        // The file object closes on return, which writes out its buffer before a caller loads the
        // template.
        return fileName;
    }
    // Runs the template; answers the result's body without the indentation the writer adds.
    QString Run(const QString &body)
    {
        session.Clear();
        // The path is set again after each Clear, so that the nested templates named without a
        // directory are looked up in the temporary one.
        session.TemplatePath().SetByCall(dir.path());
        session.Template = Write(QStringLiteral("main.htm"), body);
        document.Load();
        EXPECT_TRUE(document.Execute());
        // Only white space that fills the whole gap between two tags is removed; blanks next to
        // text stay.
        QString result = QString::fromUtf8(document.Output().Result())
                             .replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        const qsizetype start = result.indexOf(QStringLiteral("<body>"));
        const qsizetype end = result.indexOf(QStringLiteral("</body>"));
        // The 6 is the length of the opening body tag. For "<html><body><p/></body>" start is 6
        // and end is 16, so mid(12, 4) gives "<p/>". A result without both tags is answered whole.
        return start < 0 || end < 0 ? result : result.mid(start + 6, end - start - 6);
    }
    QStringList Errors()
    {
        QStringList messages;
        for (xmlNode *value : session.ErrorLog().Report().SelectNodes(QStringLiteral("//@value")))
            messages << QString::fromUtf8(reinterpret_cast<const char *>(value->children->content));
        return messages;
    }

    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};
    // Counts the processors of all nesting levels, because a nested transform rule calls the same
    // factory.
    int created = 0;
};

TEST_F(Transform, TheNestedRunGetsItsSourcesAndTheElementLinksToItsTarget)
{
    Write(QStringLiteral("inner.htm"), QStringLiteral("<head><title>Innen</title></head>"
                                                      "<body><p zel:content=\"/source/greeting\"/></body>"));
    // The source set becomes the nested run's /source/greeting. The two rules after the transform
    // read $success and $title, so they depend on the nested run having finished before them.
    const QString result = Run(QStringLiteral(
        "<body><a><zel:transform target=\"inner-out.htm\" source=\"set{name:=greeting||value:='Hallo'}\">"
        "inner.htm</zel:transform><b zel:content=\"$success\"/><i zel:content=\"$title\"/></a></body>"));
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors().join(QLatin1Char('|')));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(S(result), "<a href=\"inner-out.htm\"><b>true</b><i>Innen</i></a>");
}

TEST_F(Transform, ASourceSetWithAWronglyWrittenNameFailsTheRule)
{
    Write(QStringLiteral("inner.htm"), QStringLiteral("<body><p zel:content=\"'x'\"/></body>"));
    Run(QStringLiteral(
        "<body><a><zel:transform source=\"set{name:=n||outfile:=o.xml}\">inner.htm</zel:transform>"
        "</a></body>"));
    // The text has to match exactly, so the wrong parameter is the only error logged.
    EXPECT_EQ(S(Errors().join(QLatin1Char('|'))), "Der Parameter \"outfile\" existiert nicht");
}

TEST_F(Transform, SkipRunsNothingButStillLinks)
{
    // The file fehlt.htm does not exist yet, so an attempt to load it would show up as an error or
    // in the count.
    const QString result = Run(QStringLiteral("<body><a><zel:transform skip=\"true\" target=\"t.htm\" "
                                              "source=\"set{name:=n}\" input=\"in\" output=\"out\">"
                                              "fehlt.htm</zel:transform></a></body>"));
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors().join(QLatin1Char('|')));
    EXPECT_EQ(created, 0);
    EXPECT_EQ(S(result), "<a href=\"t.htm\"/>");

    // The client's NoSkip runs it after all.
    Write(QStringLiteral("fehlt.htm"), QStringLiteral("<body><p zel:content=\"'x'\"/></body>"));
    // Run clears the session after this line, and the setting has to survive that for the
    // processor to be created.
    session.NoSkip = true;
    Run(QStringLiteral("<body><a><zel:transform skip=\"true\">fehlt.htm</zel:transform></a></body>"));
    EXPECT_EQ(created, 1);
}

TEST_F(Transform, NestingEndsAtMaxLevel)
{
    Write(QStringLiteral("rec.htm"),
          QStringLiteral("<body><a><zel:transform>rec.htm</zel:transform></a></body>"));
    // The main template creates processor 1, whose rec.htm creates processor 2, and so on up to
    // 20. The rule in the twentieth run is refused, and its message has to reach the outermost log
    // exactly once.
    Run(QStringLiteral("<body><a><zel:transform>rec.htm</zel:transform></a></body>"));
    EXPECT_EQ(session.MaxLevel, 20);
    EXPECT_EQ(created, 20);
    const QStringList errors = Errors();
    EXPECT_EQ(errors.count(QStringLiteral("Maximale Aufruftiefe für Transformation erreicht")), 1)
        << S(errors.join(QLatin1Char('|')));
}

TEST_F(Transform, AFailingNestedRunSetsSuccessFalseAndTheOuterResultIsWritten)
{
    const struct
    {
        const char *Inner;
        const char *Summary;
    } cases[] = {
        {"<body><p><zel:sources/></p><p><zel:sources/></p></body>",
         "Bei der Ausführung sind 2 Fehler aufgetreten"},
        {"<body><p><zel:sources/></p></body>", "Bei der Ausführung ist ein Fehler aufgetreten"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Inner);
        Write(QStringLiteral("bad.htm"), QString::fromUtf8(c.Inner));
        const QString result =
            Run(QStringLiteral("<body><a><zel:transform target=\"b.htm\">bad.htm</zel:transform>"
                               "<b zel:content=\"$success\"/></a><p>weiter</p></body>"));
        // A summary of rule errors still counts as a finished run: the link is set, $success is
        // false and the rest of the outer page is processed.
        EXPECT_EQ(S(result), "<a href=\"b.htm\"><b>false</b></a><p>weiter</p>");
        EXPECT_TRUE(Errors().contains(QString::fromUtf8(c.Summary))) << S(Errors().join(QLatin1Char('|')));
    }
}

TEST_F(Transform, AnotherFailureOfTheNestedRunLeavesTheElementAsItIs)
{
    Write(QStringLiteral("inner.htm"), QStringLiteral("<body><p zel:content=\"'x'\"/></body>"));
    TTestZep::MissTemplate = true;
    document.Output().Show = seNone;
    const QString result =
        Run(QStringLiteral("<body><a><zel:transform target=\"p.htm\">inner.htm</zel:transform>"
                           "<b zel:content=\"$success\"/></a></body>"));
    // The flag is reset before the checks so that it cannot affect the tests that follow.
    TTestZep::MissTemplate = false;
    EXPECT_EQ(S(Errors().join(QLatin1Char('|'))), "Vorlage fehlt");
    // The rule node stays and the element's children are not walked.
    EXPECT_TRUE(result.contains(QStringLiteral("transform"))) << S(result);
    EXPECT_FALSE(result.contains(QStringLiteral("<b>"))) << S(result);
}

TEST_F(Transform, AnAbortInTheNestedRunEndsTheOuterRun)
{
    // The callback is set on the outer session only, while the progress rule stands in the nested
    // template, so the call has to pass from the inner run to the outer one.
    session.OnProgress = [](TProgType type, const QVariant &, bool &abort) { abort = type == progCount; };
    Write(QStringLiteral("inner.htm"), QStringLiteral("<body><p><zel:progress count=\"10\"/></p></body>"));
    session.Clear();
    session.TemplatePath().SetByCall(dir.path());
    session.Template = Write(QStringLiteral("main.htm"),
                             QStringLiteral("<body><a><zel:transform>inner.htm</zel:transform></a></body>"));
    document.Load();
    // Run is not used here because it expects Execute to return true, whereas the abort has to
    // leave the outer Execute as an exception.
    EXPECT_THROW(document.Execute(), EZelAbort);
}

} // namespace
