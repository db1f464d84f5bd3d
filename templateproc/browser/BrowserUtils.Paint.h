#pragma once

#include "templateproc/browser/BrowserUtils.h"

class TPageSetup;

// A browser that paints pages as they come out on paper: a hidden form ("Paint-Browser") holds it at
// the page setup's size in pixels, without scroll bars or border.
class TPaintBrowser : public TBrowser
{
public:
    // paintDevice: the device the document is painted for; "Any" when empty.
    TPaintBrowser(const TPageSetup &setup, const QString &paintDevice);
    ~TPaintBrowser() override;

    QWidget *Form() const { return FForm.get(); }
    QString PaintDevice() const { return FPaintDevice; }

private:
    TPaintBrowser(std::unique_ptr<QWidget> form, const TPageSetup &setup, const QString &paintDevice);

    std::unique_ptr<QWidget> FForm;
    QString FPaintDevice;
};
