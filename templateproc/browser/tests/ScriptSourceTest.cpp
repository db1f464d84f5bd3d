/*
 * Evaluates javaScript expressions of the template language through the whole chain of parser,
 * source, session and script browser. The fixture writes a script file, points the session at its
 * folder and gives it a factory that makes the browser and counts the calls. A separate test uses
 * a session without such a factory and expects an error from the evaluation. A source and its
 * context need Init before use, and the source Done at the end.
 */
#include "templateproc/browser/BrowserUtils.Script.h"
#include "templateproc/core/expr/Zep.Funct.Explore.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Expressions of a store whose session has a script browser; the script file lies in the session's
// source folder "daten" below the template folder.
class ScriptSource : public testing::Test
{
protected:
    ScriptSource()
    {
        session.ZelVersion = vers30;
        session.TemplatePath().SetByCall(dir.path());
        session.SourcePath().SetByCall(QStringLiteral("daten"));
        QDir(dir.path()).mkdir(QStringLiteral("daten"));
        QFile script(dir.filePath(QStringLiteral("daten/hilfe.js")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("function verdopple(x) { document.body.innerHTML += ':' + (2 * x); }\n"
                     "function summe(a, b) { return a + b; }\n");
        script.close();
        source.Init();
        source.AddValue(QStringLiteral("<werte><wert>7</wert></werte>"), QString());
        context.Init();
        // Paths in the expressions start at this node, so "wert" finds the 7 stored just above.
        context.SourceNode = source.Document().SelectSingleNode(QStringLiteral("/source/werte"));
    }
    // Runs before the members are destroyed, so the source still has its session when it is
    // closed.
    ~ScriptSource() override { source.Done(); }

    QString Value(const QString &expr)
    {
        const TExprFrame frame{&source.Expressions(), &context, parValue};
        // Evaluate gets a plain pointer; the fixture owns the tree and keeps it beyond this call.
        trees.push_back(TExplorer::Parse(expr, frame));
        return TExplorer::Evaluate(trees.back().get(), nullptr, nullptr, frame)->AsValue();
    }

    // Declared before the session, whose factory increments it through this.
    int browsersMade = 0;
    QTemporaryDir dir;
    TSession session{{}, [this] {
                         ++browsersMade;
                         return std::make_unique<TScriptBrowser>();
                     }};
    TSource source{session};
    TContext context;
    std::vector<Functs::TItemPtr> trees;
};

TEST_F(ScriptSource, CallsAndBodiesRunInTheSessionsBrowser)
{
    const struct
    {
        const char *expr;
        const char *value;
    } cases[] = {
        {"javaScript{hilfe.js||summe(2, 3)}", "5"},
        // The body is the value of a path in the store.
        {"javaScript{hilfe.js||verdopple(21)||wert}", "7:42"},
        {"javaScript{hilfe.js||summe('a', 'b')}", "ab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Value(QString::fromUtf8(c.expr)), QString::fromUtf8(c.value)) << c.expr;
    // One browser serves every call of the session.
    EXPECT_EQ(browsersMade, 1);
}

TEST(ScriptSourceWithoutBrowser, KeepsTheMissingEnvironmentError)
{
    TSession session;
    session.ZelVersion = vers30;
    TSource source{session};
    source.Init();
    TContext context;
    context.Init();
    const TExprFrame frame{&source.Expressions(), &context, parValue};
    // Parsing happens outside Caught and must succeed, so the error can come only from the
    // evaluation. No script file exists here either, yet the missing environment is what must be
    // reported.
    const Functs::TItemPtr tree =
        TExplorer::Parse(QStringLiteral("javaScript{hilfe.js||summe(2, 3)}"), frame);
    EXPECT_EQ(
        Caught<EFunctError>([&] { TExplorer::Evaluate(tree.get(), nullptr, nullptr, frame); }).message(),
        QStringLiteral("Für JavaScript steht keine Skript-Umgebung zur Verfügung"));
    source.Done();
}

} // namespace
