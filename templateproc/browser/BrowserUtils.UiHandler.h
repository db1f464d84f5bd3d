#pragma once

#include <QFlags>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWebEngineView;

// The kind of context menu a browser is about to show: its default menu, or the menu over selected text.
enum TContextMenuKind
{
    cmDefault = 0,
    cmTextSelect = 4
};

// The host of a browser's user interface: the browser asks it before it shows a context menu, and the
// host sets how the browser presents its documents. This host changes nothing: the browser shows its own
// menu and keeps its look. It installs itself on its browser when it gets one and removes itself when it
// lets go of it or ends; a browser has one host at a time. The browser outlives its host, or the host is
// given another browser first. Main thread only.
class TNulWbUiHandler : public QObject
{
public:
    // The browser is required: without one the host raises Exception "Assertion fehlgeschlagen".
    explicit TNulWbUiHandler(QWebEngineView *hostedBrowser);
    ~TNulWbUiHandler() override;

    QWebEngineView *HostedBrowser() const { return FHostedBrowser; }
    // Removes the host from the browser it had and installs it on the new one (none for nullptr).
    void SetHostedBrowser(QWebEngineView *browser);

    // True when the host dealt with the menu at position (in the browser's coordinates), so that the
    // browser shows none; false lets the browser show its own.
    virtual bool ShowContextMenu(TContextMenuKind kind, const QPoint &position);

protected:
    // Gives the browser the host's look; called when the host is installed and when its answers change.
    virtual void ApplyHostInfo(QWebEngineView &browser);
    // Takes the host's look back from a browser the host lets go of.
    virtual void RemoveHostInfo(QWebEngineView &browser);
    // Applies the host's look to its browser again.
    void UpdateHostInfo();

private:
    void Install();
    void Uninstall();
    void ContextMenuRequested(const QPoint &position);

    QPointer<QWebEngineView> FHostedBrowser;
    QMetaObject::Connection FMenuRequests;
};

// The options of a browser's host: no border (a view has none), no scroll bars, no text selection, no
// context menu, a context menu only over selected text, the control's own context menu.
enum TBrowserOption
{
    boNo3DBorder = 0x01,
    boNoScrollBars = 0x02,
    boNoSelection = 0x04,
    boNoPopupMenu = 0x08,
    boSelPopupMenu = 0x10,
    boUsePopupMenu = 0x20
};
Q_DECLARE_FLAGS(TBrowserOptions, TBrowserOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBrowserOptions)

// A host with options: without scroll bars the browser draws its documents without them, without
// selection the user cannot select text in them (also in documents loaded later), and the context menu
// is left out with boNoPopupMenu, and with boSelPopupMenu everywhere but over selected text.
class THWbUiHandler : public TNulWbUiHandler
{
public:
    using TNulWbUiHandler::TNulWbUiHandler;
    ~THWbUiHandler() override;

    TBrowserOptions Options() const { return FOptions; }
    void SetOptions(TBrowserOptions options);

    bool ShowContextMenu(TContextMenuKind kind, const QPoint &position) override;

protected:
    void ApplyHostInfo(QWebEngineView &browser) override;
    void RemoveHostInfo(QWebEngineView &browser) override;

private:
    TBrowserOptions FOptions;
};
