#pragma once

#include "templateproc/browser/BrowserUtils.UiHandler.h"

#include <QPointer>
#include <QWebEngineView>

#include <memory>

class QMenu;
class QPainter;
class TBrowser;
class TWebBrowser;

// The host of a browser control: as its base, and with boUsePopupMenu the control's own context menu
// (when it has one) in place of the browser's.
class TWbUiHandler : public THWbUiHandler
{
public:
    explicit TWbUiHandler(TWebBrowser &browser);

    bool ShowContextMenu(TContextMenuKind kind, const QPoint &position) override;

private:
    TWebBrowser &FBrowser;
};

// The browser control of the HTML windows: a web view that knows its document through a TBrowser made
// with it (so it sees every load, also the template processor's), takes the host options of its
// TWbUiHandler, and scrolls its page when the mouse wheel is turned over the window around it: a turn
// that reaches the window from elsewhere is handed to the page once; a turn inside the browser is the
// page's own and is never handed on again. Its page joins the renderer that the controls share
// (KeepSharedRenderer). Main thread only.
class TWebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // The host options; empty while no host was made.
    TBrowserOptions Options() const;
    // Makes the host on first use.
    void SetOptions(TBrowserOptions options);
    // The control's own context menu of boUsePopupMenu; none by default. The caller keeps it alive.
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *menu);

    TBrowser &Browser() const { return *FBrowser; }
    QString HtmlText();
    void PaintTo(QPainter &painter);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ForwardWheel(const QWheelEvent &wheel);

    std::unique_ptr<TBrowser> FBrowser;
    std::unique_ptr<TWbUiHandler> FUiHandler;
    QPointer<QMenu> FPopupMenu;
    QPointer<QWidget> FWindow;
};
