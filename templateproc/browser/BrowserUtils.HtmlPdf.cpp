/*
 * Turns a browser's document into PDF bytes and puts them on disk, asking the user after each
 * failed attempt. The page setup in inches and the pixel size come from the same millimetre
 * constants, so a view sized with one matches the page of the other.
 */
#include "templateproc/browser/BrowserUtils.HtmlPdf.h"

#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/core/media/PageSetup.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("BrowserUtils.HtmlPdf", text);
}

constexpr double MmPerInch = 25.4;
constexpr double A4WidthMm = 210;
constexpr double A4HeightMm = 297;
constexpr int ScreenDpi = 96;

// QSaveFile replaces the target only in commit, so a failure at any of the three steps leaves an
// existing file as it was.
bool Write(const QString &fileName, const QByteArray &pdf)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit();
}

} // namespace

QSize A4PixelSize()
{
    // 96 * 210 / 25.4 is 793.7; cutting off instead of rounding would lose a pixel.
    return {int(std::lround(ScreenDpi * A4WidthMm / MmPerInch)),
            int(std::lround(ScreenDpi * A4HeightMm / MmPerInch))};
}

bool SaveHtmlAsPdf(TAbstractBrowser &browser, const QString &fileName)
{
    TPageSetup setup;
    setup.Dpi = ScreenDpi;
    setup.Width = A4WidthMm / MmPerInch;
    setup.Height = A4HeightMm / MmPerInch;
    // Rendered once: a retry only repeats the writing.
    const QByteArray pdf = browser.PdfData(setup);
    while (!Write(fileName, pdf)) {
        const TModalResult answer = TDlgMessageExt::SendMessage(
            nullptr,
            TDialogConfig{
                Tr("Fehler bei der PDF-Erstellung"),
                QString(),
                Tr("Das PDF-Dokument kann nicht geöffnet werden. Vermutlich ist die Datei bereits "
                   "geöffnet und kann daher nicht überschrieben werden.\r\nSchließen Sie die Datei und "
                   "klicken sie auf \"Wiederholen\" um einen neuen Versuch zu starten."),
                mtError,
                {mbRetry, mbCancel},
                mbRetry});
        if (answer != mrRetry)
            return false;
    }
    return true;
}
