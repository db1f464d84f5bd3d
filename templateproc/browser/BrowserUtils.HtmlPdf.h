#pragma once

#include <QSize>
#include <QString>

class TAbstractBrowser;

// An A4 page at 96 dpi in pixels: 794 x 1123.
QSize A4PixelSize();

// Writes the browser's whole document as PDF on as many A4 pages of A4PixelSize() as it needs (no
// margins), replacing the file only when complete. When the file cannot be written (another program
// holds it open, the folder is read-only) the user is asked over the dialog bus whether to retry; the
// answer Cancel ends without error and without file. False when nothing was written. Failures of the
// engine pass to the caller. Main thread only.
bool SaveHtmlAsPdf(TAbstractBrowser &browser, const QString &fileName);
