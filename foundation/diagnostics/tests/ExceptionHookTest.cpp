/*
 * Checks how a caught exception becomes the texts of the error dialog and an entry in the saved
 * error log. The tests make a std::exception_ptr, through Raised or FailDeepInside, and pass it to
 * ExceptionDialogTexts or RecordException. Stack tracing and the global error log are process-wide
 * state, so the fixture resets the first and the last test puts back the second.
 */
#include "foundation/diagnostics/ExceptionHook.h"

#include "foundation/base/Global.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/StackTrace.h"

#include <QFile>
#include <QTemporaryDir>

#include "foundation/diagnostics/tests/Raised.h"

#include <gtest/gtest.h>

namespace {

// Nests three exceptions by passing std::current_exception() on inside each handler: "außen" holds
// "mitte", which holds "innen". Without inlining the function keeps a frame of its own, which the
// trace test looks for by name.
[[gnu::noinline]] std::exception_ptr FailDeepInside()
{
    try {
        throw EMorvellant(QStringLiteral("innen"));
    } catch (...) {
        try {
            throw EMorvellant(QStringLiteral("mitte"), std::current_exception());
        } catch (...) {
            return Raised(EMorvellant(QStringLiteral("außen"), std::current_exception()));
        }
    }
}

class ExceptionHookTest : public testing::Test
{
protected:
    // A depth of 0 turns recording off, so the depth of 40 set in one test does not reach the
    // next.
    void TearDown() override { SetStackTracing(stmModuleList, stfXml, 0); }
};

} // namespace

TEST_F(ExceptionHookTest, TheMessageEndsWithOneFullStop)
{
    // "Datei fehlt." already ends with a full stop and gets no second one; "kaputt" below gets one
    // added.
    EXPECT_EQ(ExceptionDialogTexts(QStringLiteral("Beim Laden: "),
                                   Raised(EMorvellant(QStringLiteral("Datei fehlt."))))
                  .Message,
              QStringLiteral("Beim Laden: Datei fehlt."));
    EXPECT_EQ(ExceptionDialogTexts(QString(), Raised(std::runtime_error("kaputt"))).Message,
              QStringLiteral("kaputt."));
}

TEST_F(ExceptionHookTest, AThrownObjectThatIsNoExceptionShowsItsClass)
{
    const TExceptionTexts texts = ExceptionDialogTexts(QStringLiteral("vorn "), Raised(42));
    // For a thrown int the prefix "vorn " is left out and the type's name stands in for a message.
    EXPECT_EQ(texts.Message, QStringLiteral("Exception int"));
    EXPECT_TRUE(texts.Details.isEmpty());
}

// The message names the cause, the inner messages; the details hold the trace of the innermost.
TEST_F(ExceptionHookTest, TheMessageNamesTheCauseTheDetailsHoldTheResolvedTraceOfTheInnermost)
{
    // Must come before the throw, because an exception records its stack only while tracing is on.
    SetStackTracing(stmModuleList, stfXml, 40);
    const TExceptionTexts texts = ExceptionDialogTexts(QString(), FailDeepInside());
    // The full stop closes the outermost message only; the inner ones follow on lines of their own
    // as they were given.
    EXPECT_EQ(texts.Message, QStringLiteral("außen.\nmitte\ninnen"));
    // This test program has its map beside it, so the trace is symbolic.
    ASSERT_NE(GlobalMap(), nullptr);
    EXPECT_FALSE(texts.Details.contains(QStringLiteral("mitte"))) << qPrintable(texts.Details);
    EXPECT_TRUE(
        texts.Details.contains(QStringLiteral("ExceptionHookTest.(anonymous namespace)::FailDeepInside() [")))
        << qPrintable(texts.Details);
    // The report's form is back afterwards.
    EXPECT_TRUE(dynamic_cast<const Exception *>(ExceptionOf(FailDeepInside()))
                    ->StackTrace()
                    .startsWith(QStringLiteral("<stack>")));
}

TEST_F(ExceptionHookTest, RecordExceptionAddsToTheProgramsReportAndSavesIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Error.log"));
    SetGlobalErrorLog(std::make_unique<TErrorLog>(QStringLiteral("Tester.Error"), file, 100));
    RecordException(Raised(EMorvellant(QStringLiteral("gespeichert"))));
    // Takes the log out of global use before dir goes out of scope and deletes the folder its file
    // lies in.
    SetGlobalErrorLog(nullptr);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Message=\"gespeichert\""));
}
