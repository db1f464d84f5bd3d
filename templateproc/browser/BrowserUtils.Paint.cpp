#include "templateproc/browser/BrowserUtils.Paint.h"

#include "templateproc/core/media/PageSetup.h"

#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

namespace {

std::unique_ptr<QWidget> NewForm()
{
    auto form = std::make_unique<QWidget>();
    form->setWindowTitle(QStringLiteral("Paint-Browser"));
    form->setAttribute(Qt::WA_DontShowOnScreen);
    return form;
}

} // namespace

TPaintBrowser::TPaintBrowser(const TPageSetup &setup, const QString &paintDevice)
    : TPaintBrowser(NewForm(), setup, paintDevice)
{}

// The form is made before the browser so that the browser can be placed in it.
TPaintBrowser::TPaintBrowser(std::unique_ptr<QWidget> form, const TPageSetup &setup,
                             const QString &paintDevice)
    : TBrowser(form.get()), FForm(std::move(form)),
      FPaintDevice(paintDevice.isEmpty() ? QStringLiteral("Any") : paintDevice)
{
    const QSize size(setup.PixelWidth(), setup.PixelHight());
    FForm->resize(size);
    Browser()->setGeometry(QRect(QPoint(0, 0), size));
    Browser()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // The form's own window is made before it shows: otherwise the view's first page has Qt make it
    // again, of the kind the view draws on, and the window made again is mapped on the user's display
    // whatever WA_DontShowOnScreen says.
    FForm->winId();
    FForm->windowHandle()->setSurfaceType(QSurface::OpenGLSurface);
    FForm->show();
}

TPaintBrowser::~TPaintBrowser() = default;
