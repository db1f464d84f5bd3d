#include "templateproc/browser/BrowserUtils.WebBrowser.h"

#include "templateproc/browser/BrowserUtils.Renderer.h"
#include "templateproc/browser/BrowserUtils.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWheelEvent>

TWbUiHandler::TWbUiHandler(TWebBrowser &browser) : THWbUiHandler(&browser), FBrowser(browser)
{}

bool TWbUiHandler::ShowContextMenu(TContextMenuKind kind, const QPoint &position)
{
    if (Options().testFlag(boNoPopupMenu))
        return true;
    if (Options().testFlag(boSelPopupMenu))
        return kind != cmTextSelect;
    if (!Options().testFlag(boUsePopupMenu))
        return false;
    if (QMenu *menu = FBrowser.PopupMenu())
        menu->popup(FBrowser.mapToGlobal(position));
    return true;
}

// The wrapper asks the view for its page, which starts the engine with the first control: the shared
// renderer's switch must be set before.
TWebBrowser::TWebBrowser(QWidget *parent) : QWebEngineView(parent)
{
    KeepSharedRenderer();
    FBrowser = std::make_unique<TBrowser>(*this);
}

// The host and the wrapper let go of the view while it still exists.
TWebBrowser::~TWebBrowser()
{
    FUiHandler.reset();
    FBrowser.reset();
}

TBrowserOptions TWebBrowser::Options() const
{
    return FUiHandler ? FUiHandler->Options() : TBrowserOptions();
}

void TWebBrowser::SetOptions(TBrowserOptions options)
{
    if (!FUiHandler)
        FUiHandler = std::make_unique<TWbUiHandler>(*this);
    FUiHandler->SetOptions(options);
}

QMenu *TWebBrowser::PopupMenu() const
{
    return FPopupMenu;
}

void TWebBrowser::SetPopupMenu(QMenu *menu)
{
    FPopupMenu = menu;
}

QString TWebBrowser::HtmlText()
{
    return FBrowser->HtmlText();
}

void TWebBrowser::PaintTo(QPainter &painter)
{
    FBrowser->Paint(painter);
}

void TWebBrowser::showEvent(QShowEvent *event)
{
    QWebEngineView::showEvent(event);
    QWidget *form = window();
    if (form == FWindow || form == this)
        return;
    if (FWindow)
        FWindow->removeEventFilter(this);
    FWindow = form;
    FWindow->installEventFilter(this);
}

bool TWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow && event->type() == QEvent::Wheel &&
        ForwardWheel(*static_cast<QWheelEvent *>(event)))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

// A turn whose pointer is over the browser came from inside it (the page did not use it and the engine
// passed it up): handing it back would scroll twice or pass it round again.
bool TWebBrowser::ForwardWheel(const QWheelEvent &wheel)
{
    QWidget *page = focusProxy();
    if (!page || !isVisible() || rect().contains(mapFromGlobal(wheel.globalPosition().toPoint())))
        return false;
    const QPointF center = QRectF(page->rect()).center();
    QWheelEvent turn(center, page->mapToGlobal(center), wheel.pixelDelta(), wheel.angleDelta(),
                     wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
    QCoreApplication::sendEvent(page, &turn);
    return true;
}
