#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>

// Shows bytes as lines of an address column, a hexadecimal column and a character column, as many
// bytes per line (1 to 16) as the width allows, with a vertical scroll bar, the mouse wheel and the
// keys to scroll. The texts of a line are reachable without painting (AddressText, HexText,
// CharText). Main thread only, like every widget.
class THexDump : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum TBorderStyle
    {
        bsNone,
        bsSingle
    };

    explicit THexDump(QWidget *parent = nullptr);

    const QByteArray &Data() const { return FData; }
    void SetData(const QByteArray &data);
    // The address of the first byte; the address column counts on from it.
    qint32 Address() const { return FAddress; }
    void SetAddress(qint32 address);
    // Hexadecimal digits of the address column, 0 to 16; 0 leaves the column out.
    int AddrDigits() const { return FAddrDigits; }
    void SetAddrDigits(int digits);
    bool ShowAddress() const { return FShowAddress; }
    void SetShowAddress(bool show);
    bool ShowCharacters() const { return FShowCharacters; }
    void SetShowCharacters(bool show);
    TBorderStyle Border() const { return FBorder; }
    void SetBorder(TBorderStyle border);

    QColor Color() const { return FColor; }
    void SetColor(const QColor &color);
    QColor AddressColor() const { return FFileColors[0]; }
    void SetAddressColor(const QColor &color) { SetFileColor(0, color); }
    QColor HexDataColor() const { return FFileColors[1]; }
    void SetHexDataColor(const QColor &color) { SetFileColor(1, color); }
    QColor AnsiCharColor() const { return FFileColors[2]; }
    void SetAnsiCharColor(const QColor &color) { SetFileColor(2, color); }

    // The look of a dump that fills a window's panel: a fixed-pitch screen font, no border, addresses
    // in blue and characters in dark red.
    void SetPanelLook();

    // The first line shown; kept between 0 and the last line.
    int TopLine() const { return FTopLine; }
    void SetTopLine(int line);
    // The line of the keyboard and the mouse; setting it scrolls it into view.
    int CurrentLine() const { return FCurrentLine; }
    void SetCurrentLine(int line);

    int LineCount() const { return FLineCount; }
    int BytesPerLine() const { return FBytesPerLine; }
    // The lines that fit, plus one for a line cut off at the bottom.
    int VisibleLines() const { return FVisibleLines; }
    int ItemHeight() const { return FItemHeight; }
    int ItemWidth() const { return FItemWidth; }

    // The texts of line as painted: "0000A010:", "12 34 AB" and "4.a" (bytes outside 32 to 126 as
    // "."); empty beyond the data and, for the address, without the address column.
    QString AddressText(int line) const;
    QString HexText(int line) const;
    QString CharText(int line) const;

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool HasAddressColumn() const { return FShowAddress && FAddrDigits > 0; }
    // Character cells left of the hexadecimal column.
    int AddressCells() const { return HasAddressColumn() ? FAddrDigits + 2 : 0; }
    void SetFileColor(int index, const QColor &color);
    void UpdateMetrics();
    void UpdateLayout();
    // The bytes of line, empty beyond the data.
    QByteArray LineBytes(int line) const;

    QByteArray FData;
    qint32 FAddress = 0;
    int FAddrDigits = 8;
    int FTopLine = 0;
    int FCurrentLine = 0;
    int FVisibleLines = 1;
    int FLineCount = 0;
    int FBytesPerLine = 1;
    int FItemHeight = 1;
    int FItemWidth = 1;
    QColor FColor = Qt::white;
    QColor FFileColors[3] = {Qt::black, Qt::black, Qt::black};
    bool FShowCharacters = true;
    bool FShowAddress = true;
    TBorderStyle FBorder = bsSingle;
    // Wheel distance not yet turned into whole lines (devices that report finer steps than 120).
    int FWheelRest = 0;
};
