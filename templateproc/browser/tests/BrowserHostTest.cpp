// The browser control of the HTML windows and the host of its user interface.
#include "templateproc/browser/BrowserUtils.Renderer.h"
#include "templateproc/browser/BrowserUtils.WebBrowser.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

// The end mark of TallPage: the page's own inline rule keeps it selectable whatever a host says.
const QString EndMark = QStringLiteral("Ende");

// A page three screens high with a paragraph to select and the end mark.
QString TallPage()
{
    return QStringLiteral("<html><body style=\"margin:0\"><p id=\"text\">Prüfkraft 120 N</p>"
                          "<p style=\"user-select:text !important\">%1</p>"
                          "<div style=\"height:3000px\"></div></body></html>")
        .arg(EndMark);
}

int Number(TBrowser &browser, const QString &script)
{
    return browser.RunScript(script).toInt();
}

// The width the page's vertical scroll bar takes.
int ScrollBarWidth(TBrowser &browser)
{
    return Number(browser, QStringLiteral("window.innerWidth - document.documentElement.clientWidth"));
}

// The text the user gets with "select all", without the end mark. The engine selects in its own time:
// the selection is emptied first and read once it holds the end mark.
QString SelectedText(QWebEngineView &view, TBrowser &browser)
{
    browser.RunScript(QStringLiteral("window.getSelection().removeAllRanges()"));
    view.page()->triggerAction(QWebEnginePage::SelectAll);
    QString text;
    const bool selected = WaitFor(
        [&] {
            text = browser.RunScript(QStringLiteral("window.getSelection().toString()")).toString();
            return text.contains(EndMark);
        },
        10000);
    EXPECT_TRUE(selected) << "select all was not done: " << text.toStdString();
    return text.remove(EndMark).trimmed();
}

// The page's scroll position once it reached atLeast and then stayed for 300 ms (the engine may scroll
// smoothly).
int SettledScroll(TBrowser &browser, int atLeast)
{
    int last = -1;
    QElapsedTimer still;
    WaitFor(
        [&] {
            const int now = Number(browser, QStringLiteral("Math.round(window.scrollY)"));
            if (now != last || now < atLeast)
                still.start();
            last = now;
            return still.elapsed() >= 300;
        },
        10000);
    return last;
}

// Counts the wheel events a widget receives.
struct WheelCounter : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        Count += event->type() == QEvent::Wheel;
        return false;
    }
    int Count = 0;
};

void Turn(QWidget &receiver, const QPoint &at)
{
    QWheelEvent wheel(at, receiver.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&receiver, &wheel);
}

// A turn that reaches the engine before it has drawn the page's first frames is lost, and the view then
// waits for its answer for good, so that no later turn scrolls: the test waits for two frames of the page,
// turns inside the browser until the page moves, then puts it back at the top and waits until it stays.
// On a loaded machine the engine can still lose the first turns; the page is then loaded afresh, which
// gives the view a new page to answer for.
::testing::AssertionResult ReadyForWheelTurns(QWidget &view, TBrowser &browser)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            browser.LoadFromText(TallPage());
        if (!FramesDrawn(browser))
            continue;
        const bool moved = WaitFor(
            [&] {
                // The page's widget may be a new one after a fresh load.
                QWidget *page = view.focusProxy();
                if (page != nullptr)
                    Turn(*page, page->rect().center());
                return SettledScroll(browser, 0) > 0;
            },
            10000);
        if (!moved)
            continue;
        browser.RunScript(QStringLiteral("window.scrollTo(0, 0)"));
        if (WaitFor([&] { return SettledScroll(browser, 0) == 0; }, 10000))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the page never answered a wheel turn in three loads";
}

} // namespace

TEST(UiHandler, AHostNeedsABrowser)
{
    ASSERT_TRUE(HeadlessEngineReady());
    EXPECT_EQ(S(Caught<Exception>([] { TNulWbUiHandler handler(nullptr); }).message()),
              "Assertion fehlgeschlagen");
}

// Whether the host keeps the browser's own context menu from showing, by its options and the menu's kind.
TEST(UiHandler, TheOptionsDecideWhoseContextMenuShows)
{
    TWebBrowser view;
    QMenu own;
    own.addAction(QStringLiteral("Eigenes Menü"));
    view.SetPopupMenu(&own);
    TWbUiHandler control(view);
    THWbUiHandler host(&view);
    TNulWbUiHandler plain(&view);
    EXPECT_FALSE(plain.ShowContextMenu(cmDefault, QPoint()));
    EXPECT_FALSE(plain.ShowContextMenu(cmTextSelect, QPoint()));

    struct Case
    {
        TBrowserOptions options;
        TContextMenuKind kind;
        bool host, control;
    };
    const std::vector<Case> cases = {
        {{}, cmDefault, false, false},
        {{}, cmTextSelect, false, false},
        {boNoPopupMenu, cmDefault, true, true},
        {boNoPopupMenu, cmTextSelect, true, true},
        {boNoPopupMenu | boUsePopupMenu, cmDefault, true, true},
        {boSelPopupMenu, cmDefault, true, true},
        {boSelPopupMenu, cmTextSelect, false, false},
        {boSelPopupMenu | boUsePopupMenu, cmTextSelect, false, false},
        {boUsePopupMenu, cmDefault, false, true},
        {boUsePopupMenu, cmTextSelect, false, true},
        {boNoScrollBars | boNoSelection | boNo3DBorder, cmDefault, false, false},
    };
    for (const Case &c : cases) {
        host.SetOptions(c.options);
        control.SetOptions(c.options);
        const std::string label = std::to_string(c.options.toInt()) + "/" + std::to_string(c.kind);
        EXPECT_EQ(host.ShowContextMenu(c.kind, QPoint(5, 5)), c.host) << label;
        own.hide();
        EXPECT_EQ(control.ShowContextMenu(c.kind, QPoint(5, 5)), c.control) << label;
        EXPECT_EQ(own.isVisible(), c.control && c.options == boUsePopupMenu) << label << ": the own menu";
    }
    own.hide();
    view.SetPopupMenu(nullptr);
    control.SetOptions(boUsePopupMenu);
    EXPECT_TRUE(control.ShowContextMenu(cmDefault, QPoint())) << "no menu at all, not the browser's";
}

// A right click into the page shows the control's own menu in place of the browser's.
TEST(UiHandler, ARightClickShowsTheControlsOwnMenu)
{
    TWebBrowser view;
    view.resize(400, 300);
    view.show();
    view.Browser().LoadFromText(TallPage());
    QMenu own;
    own.addAction(QStringLiteral("Eigenes Menü"));
    view.SetPopupMenu(&own);
    view.SetOptions(boUsePopupMenu);
    ASSERT_TRUE(WaitFor([&] { return view.focusProxy() != nullptr; }));
    QTest::mouseClick(view.focusProxy(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_TRUE(WaitFor([&] { return own.isVisible(); }, 10000));
    own.hide();
}

// Scroll bars and selection follow the options, in the shown document and in those loaded later, and
// come back when the host lets go of the browser.
TEST(UiHandler, ScrollBarsAndSelectionFollowTheOptions)
{
    QWebEngineView view;
    view.resize(400, 300);
    view.show();
    TBrowser browser(view);
    browser.LoadFromText(TallPage());
    ASSERT_GT(ScrollBarWidth(browser), 0);
    ASSERT_EQ(SelectedText(view, browser), QStringLiteral("Prüfkraft 120 N"));
    {
        THWbUiHandler host(&view);
        host.SetOptions(boNoSelection);
        EXPECT_TRUE(WaitFor([&] { return SelectedText(view, browser).isEmpty(); }, 20000))
            << "the document already shown";
        host.SetOptions(boNoScrollBars | boNoSelection);
        browser.LoadFromText(TallPage());
        EXPECT_EQ(ScrollBarWidth(browser), 0);
        EXPECT_EQ(SelectedText(view, browser), QString())
            << browser.RunScript(QStringLiteral("document.head.innerHTML")).toString().toStdString();
    }
    browser.LoadFromText(TallPage());
    EXPECT_GT(ScrollBarWidth(browser), 0);
    EXPECT_EQ(SelectedText(view, browser), QStringLiteral("Prüfkraft 120 N"));
}

// A wheel turn over the window around the browser scrolls the page, once per turn; a turn that comes up
// from inside the browser is not handed back to it.
TEST(WebBrowser, AWheelTurnAroundTheBrowserScrollsThePageOnce)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *label = new QLabel(QStringLiteral("Begleitzettel"), &form);
    layout->addWidget(label);
    auto *view = new TWebBrowser(&form);
    layout->addWidget(view, 1);
    form.resize(500, 400);
    form.show();
    view->Browser().LoadFromText(TallPage());
    ASSERT_TRUE(WaitFor([&] { return view->focusProxy() != nullptr; }));
    ASSERT_TRUE(ReadyForWheelTurns(*view, view->Browser()));
    WheelCounter counter;
    view->focusProxy()->installEventFilter(&counter);

    Turn(form, QPoint(5, 5));
    const int step = SettledScroll(view->Browser(), 1);
    ASSERT_GT(step, 0);
    EXPECT_EQ(counter.Count, 1);
    Turn(form, QPoint(5, form.height() - 5));
    EXPECT_EQ(SettledScroll(view->Browser(), step + 1), 2 * step);
    EXPECT_EQ(counter.Count, 2);

    // Over the browser: the engine passed up what the page did not use; the page keeps its place.
    Turn(form, view->geometry().center());
    EXPECT_EQ(counter.Count, 2);
    EXPECT_EQ(SettledScroll(view->Browser(), 0), 2 * step);
    EXPECT_TRUE(view->HtmlText().contains(QStringLiteral("Prüfkraft 120 N")));
}

// A load that never finishes: Wait answers false after the time-out instead of going on with an unfinished
// page, and loading fails with the page and the time.
TEST(Browser, WaitReportsALoadThatDoesNotFinish)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/zettel.htm").arg(silent.serverPort());
    TBrowser browser;
    browser.Timeout = 300;
    QElapsedTimer clock;
    clock.start();
    const auto error = Caught<EZelError>([&] { browser.Navigate(QUrl(url)); });
    EXPECT_EQ(S(error.message()),
              S(QStringLiteral("Die Seite \"%1\" wurde nicht innerhalb von 300 ms geladen").arg(url)));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_FALSE(browser.HasDocument());
    clock.restart();
    EXPECT_FALSE(browser.Wait());
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 5000);
}

// A window's control made after the last one went: its page joins the renderer that the first one
// started instead of waiting for a renderer of its own.
TEST(WebBrowser, AControlMadeAfterTheLastOneWentFindsTheRendererRunning)
{
    qint64 first = 0;
    {
        TWebBrowser view;
        view.Browser().LoadFromText(QStringLiteral("<p>Begleitzettel</p>"));
        first = view.page()->renderProcessPid();
    }
    ASSERT_GT(first, 0);
    TWebBrowser next;
    next.Browser().LoadFromText(QStringLiteral("<p>Zertifikat</p>"));
    EXPECT_EQ(next.page()->renderProcessPid(), first);
    EXPECT_TRUE(next.HtmlText().contains(QStringLiteral("Zertifikat")));
}

// A script that never ends leaves the shared renderer unable to answer: the browser that waited in vain
// ends it, and the next window gets a renderer that runs, kept again for the windows after it.
TEST(WebBrowser, AScriptThatNeverEndsHoldsNoLaterWindow)
{
    qint64 hung = 0;
    {
        TWebBrowser view;
        view.Browser().LoadFromText(QStringLiteral("<p>Begleitzettel</p>"));
        hung = view.page()->renderProcessPid();
        view.Browser().Timeout = 300;
        const auto error =
            Caught<EZelError>([&] { view.Browser().RunScript(QStringLiteral("while (true) {}")); });
        EXPECT_STREQ(error.what(), "Der Browser hat nicht innerhalb von 300 ms geantwortet");
    }
    qint64 next = 0;
    {
        TWebBrowser view;
        view.Browser().LoadFromText(QStringLiteral("<p>Zertifikat</p>"));
        EXPECT_TRUE(view.HtmlText().contains(QStringLiteral("Zertifikat")));
        next = view.page()->renderProcessPid();
    }
    EXPECT_NE(next, hung);
    TWebBrowser after;
    after.Browser().LoadFromText(QStringLiteral("<p>Prüfprotokoll</p>"));
    EXPECT_EQ(after.page()->renderProcessPid(), next);
}

// The renderer switch joins the switches that were set; a limit of the caller's stays. The engine of
// this executable has started already: the variable is read for what a later start would get.
TEST(SharedRenderer, TheSwitchJoinsTheSwitchesSet)
{
    const char *variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    const bool wasSet = qEnvironmentVariableIsSet(variable);
    const QByteArray kept = qgetenv(variable);
    struct TCase
    {
        const char *set; // nullptr: not set
        const char *expected;
    };
    const TCase cases[] = {
        {nullptr, "--renderer-process-limit=1"},
        {"--disable-gpu", "--disable-gpu --renderer-process-limit=1"},
        {"--disable-gpu --renderer-process-limit=1", "--disable-gpu --renderer-process-limit=1"},
        {"--renderer-process-limit=3 --disable-gpu", "--renderer-process-limit=3 --disable-gpu"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.set ? test.set : "(not set)");
        if (test.set)
            qputenv(variable, test.set);
        else
            qunsetenv(variable);
        PrepareSharedRenderer();
        EXPECT_EQ(qgetenv(variable).toStdString(), test.expected);
    }
    // A browser control of the HTML windows switches it on itself.
    qunsetenv(variable);
    {
        TWebBrowser view;
        EXPECT_EQ(qgetenv(variable).toStdString(), "--renderer-process-limit=1");
    }
    if (wasSet)
        qputenv(variable, kept);
    else
        qunsetenv(variable);
}
