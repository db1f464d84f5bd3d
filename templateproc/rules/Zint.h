#pragma once

#include "templateproc/rules/Zint.Types.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

struct zint_symbol;

// A barcode encoded by the Zint library through its C interface: typed properties over the library's
// symbol, a raster renderer and an SVG text renderer of the library's vector result. Encoding raises
// EZint with the library's message for data the symbology rejects; the library's warnings pass. Scale
// multiplies every coordinate the renderers write. Used by one thread at a time.
class TZintBarcode
{
public:
    // Data "123456789", scale 1, rotation 0, human-readable text shown, input mode imUNICODE.
    TZintBarcode();
    virtual ~TZintBarcode();
    TZintBarcode(const TZintBarcode &) = delete;
    TZintBarcode &operator=(const TZintBarcode &) = delete;

    // Copies every property of other, then fires OnChanged once.
    void Assign(const TZintBarcode &other);
    // Drops the encoded symbol.
    void Clear();

    TZintType BarcodeType() const;
    // When OnChanged fails, the old type (or data) is restored and the failure passes on.
    void SetBarcodeType(TZintType type);
    const QString &Data() const { return FData; }
    void SetData(const QString &data);
    float Scale() const { return FScale; }
    void SetScale(float scale);
    float Height() const;
    void SetHeight(float height);
    int BorderWidth() const;
    void SetBorderWidth(int width);
    TZintOptions OutputOptions() const;
    void SetOutputOptions(TZintOptions options);
    // Kept by the library as RRGGBB.
    QColor FGColor() const;
    void SetFGColor(const QColor &color);
    QColor BGColor() const;
    void SetBGColor(const QColor &color);
    int Option1() const;
    void SetOption1(int value);
    int Option2() const;
    void SetOption2(int value);
    int Option3() const;
    void SetOption3(int value);
    TZintRotation Rotation() const { return FRotation; }
    void SetRotation(TZintRotation rotation);
    QString Primary() const;
    void SetPrimary(const QString &primary);
    bool ShowHumanReadableText() const;
    void SetShowHumanReadableText(bool show);
    // When set, an encode adds to the symbol instead of starting afresh.
    bool Stacked() const { return FStacked; }
    void SetStacked(bool stacked);
    TZintInputMode InputMode() const;
    void SetInputMode(TZintInputMode mode);
    // The raster size of the last encode.
    QSize BarcodeSize() const;

    // Fired after every property change.
    std::function<void()> OnChanged;

    // The raster symbol, stretched by Scale.
    QImage GetBarcode();
    // The symbol as lines of SVG text.
    QStringList GetVector();

protected:
    // Encodes with vector output (else raster) and checks the library's answer.
    void Encode(bool vector);
    zint_symbol *Symbol() const { return FSymbol; }

private:
    void Changed();
    template <class T, class Set>
    void SetGuarded(T old, T value, Set set);

    QString FData;
    TZintRotation FRotation = r0;
    bool FStacked = false;
    float FScale = 1.0F;
    bool FSilent = false;
    zint_symbol *FSymbol;
};
