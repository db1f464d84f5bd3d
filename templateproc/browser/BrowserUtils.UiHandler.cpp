/*
 * Attaches a host's wishes to a web view: which context menu appears, whether scroll bars show and
 * whether text can be selected. The base class handles attaching and detaching and routes menu
 * requests through ShowContextMenu; the derived class decides from its options. Changed options
 * reach the view through UpdateHostInfo, and a detached view gets its defaults back.
 */
#include "templateproc/browser/BrowserUtils.UiHandler.h"

#include "foundation/base/Exceptions.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The name is how ApplyHostInfo finds its own script again among the page's scripts, to avoid a
// second copy and to remove it.
const QString NoSelectionScript = QStringLiteral("NoSelection");

// A style sheet that keeps the user from selecting, in the page's own world so that it takes effect.
const QString AddNoSelectionStyle =
    QStringLiteral("(function () { if (document.getElementById('host-no-selection')) return;"
                   " var style = document.createElement('style'); style.id = 'host-no-selection';"
                   " style.textContent = '* { user-select: none !important; }';"
                   " (document.head || document.documentElement).appendChild(style); })();");
const QString RemoveNoSelectionStyle =
    QStringLiteral("(function () { var style = document.getElementById('host-no-selection');"
                   " if (style) style.remove(); })();");

} // namespace

// While this runs, a derived class is not built yet, so Install reaches only the empty
// ApplyHostInfo of this class. Options take effect with the first UpdateHostInfo.
TNulWbUiHandler::TNulWbUiHandler(QWebEngineView *hostedBrowser)
{
    if (!hostedBrowser)
        throw Exception(QStringLiteral("Assertion fehlgeschlagen"));
    SetHostedBrowser(hostedBrowser);
}

TNulWbUiHandler::~TNulWbUiHandler()
{
    Uninstall();
}

// The old view is released before the new one is taken, since Uninstall works on FHostedBrowser.
// Null just detaches.
void TNulWbUiHandler::SetHostedBrowser(QWebEngineView *browser)
{
    Uninstall();
    FHostedBrowser = browser;
    Install();
}

void TNulWbUiHandler::Install()
{
    if (!FHostedBrowser)
        return;
    FHostedBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    FMenuRequests = connect(FHostedBrowser, &QWidget::customContextMenuRequested, this,
                            [this](const QPoint &position) { ContextMenuRequested(position); });
    ApplyHostInfo(*FHostedBrowser);
}

void TNulWbUiHandler::Uninstall()
{
    if (!FHostedBrowser)
        return;
    // Cuts only the handler's own connection; others on the same signal stay.
    disconnect(FMenuRequests);
    FHostedBrowser->setContextMenuPolicy(Qt::DefaultContextMenu);
    RemoveHostInfo(*FHostedBrowser);
}

void TNulWbUiHandler::UpdateHostInfo()
{
    if (FHostedBrowser)
        ApplyHostInfo(*FHostedBrowser);
}

void TNulWbUiHandler::ContextMenuRequested(const QPoint &position)
{
    const QWebEngineContextMenuRequest *request = FHostedBrowser->lastContextMenuRequest();
    // Selected text inside an editable field counts as cmDefault, so a menu limited to selections
    // does not appear there.
    const TContextMenuKind kind =
        request && !request->selectedText().isEmpty() && !request->isContentEditable() ? cmTextSelect
                                                                                       : cmDefault;
    // True means the request is dealt with, which includes showing no menu at all.
    if (ShowContextMenu(kind, position))
        return;
    QMenu *menu = FHostedBrowser->createStandardContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(FHostedBrowser->mapToGlobal(position));
}

bool TNulWbUiHandler::ShowContextMenu(TContextMenuKind, const QPoint &)
{
    return false;
}

void TNulWbUiHandler::ApplyHostInfo(QWebEngineView &)
{}

void TNulWbUiHandler::RemoveHostInfo(QWebEngineView &)
{}

// The base's destructor can no longer reach this class's RemoveHostInfo: the look goes back here.
THWbUiHandler::~THWbUiHandler()
{
    if (HostedBrowser())
        RemoveHostInfo(*HostedBrowser());
}

void THWbUiHandler::SetOptions(TBrowserOptions options)
{
    FOptions = options;
    UpdateHostInfo();
}

bool THWbUiHandler::ShowContextMenu(TContextMenuKind kind, const QPoint &)
{
    // True suppresses the standard menu. With boSelPopupMenu alone, cmDefault gives true and no
    // menu, cmTextSelect gives false and the menu opens; boNoPopupMenu wins over both.
    return FOptions.testFlag(boNoPopupMenu) || (FOptions.testFlag(boSelPopupMenu) && kind != cmTextSelect);
}

void THWbUiHandler::ApplyHostInfo(QWebEngineView &browser)
{
    browser.settings()->setAttribute(QWebEngineSettings::ShowScrollBars, !FOptions.testFlag(boNoScrollBars));
    QWebEngineScriptCollection &scripts = browser.page()->scripts();
    const bool noSelection = FOptions.testFlag(boNoSelection);
    // Runs again at each option change, so the script is inserted only when it is not there yet.
    if (noSelection && scripts.find(NoSelectionScript).isEmpty()) {
        QWebEngineScript script;
        script.setName(NoSelectionScript);
        script.setSourceCode(AddNoSelectionStyle);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        scripts.insert(script);
    } else if (!noSelection) {
        // find returns a list of its own, so removing from the collection does not disturb the
        // loop.
        for (const QWebEngineScript &script : scripts.find(NoSelectionScript))
            scripts.remove(script);
    }
    // The document already shown gets the same as the ones loaded later.
    browser.page()->runJavaScript(noSelection ? AddNoSelectionStyle : RemoveNoSelectionStyle);
}

void THWbUiHandler::RemoveHostInfo(QWebEngineView &browser)
{
    // Applying empty options undoes everything: scroll bars return, and script and style go. The
    // real options are then put back, so the next hosted view gets them.
    const TBrowserOptions options = FOptions;
    FOptions = {};
    ApplyHostInfo(browser);
    FOptions = options;
}
