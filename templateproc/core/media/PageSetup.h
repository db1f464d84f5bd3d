#pragma once

#include <QString>

#include <memory>

class TRegNode;
class TRegStore;

// The page setup of printing and painting a page: page size in inches at a resolution, margins, header,
// footer, font and whether backgrounds are printed and pages shrunk to fit. While a page is printed its
// values stand in the browser's page-setup key of the user's registry; Before and After put them there
// and give the user's own values back.
class TPageSetup
{
public:
    TPageSetup();
    ~TPageSetup();
    TPageSetup(const TPageSetup &) = delete;
    TPageSetup &operator=(const TPageSetup &) = delete;

    // A4 at 96 dpi, no margins, no header, footer or font, backgrounds printed, no shrinking.
    void Clear();
    // Keeps the user's values of the key and writes these in their place.
    void Before();
    // Writes the kept values back, and forgets them also when that fails.
    void After();
    // Page size in pixels: Dpi times the size in inches, rounded to even.
    int PixelWidth() const;
    int PixelHight() const;

    int Dpi = 96;
    double Width = 0;  // inches
    double Height = 0; // inches
    double MarginLeft = 0;
    double MarginRight = 0;
    double MarginTop = 0;
    double MarginBottom = 0;
    QString Header;
    QString Footer;
    QString Font;
    bool Bachground = true;
    bool AutoSize = false;

    static const QString RegistryKey;

private:
    std::unique_ptr<TRegNode> FRegNode;
    std::unique_ptr<TRegStore> FBackup;
};
