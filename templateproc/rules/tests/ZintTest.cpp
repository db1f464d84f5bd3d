/*
 * Checks the barcode class over the Zint library: its defaults, the conversion of names and
 * numbers, the SVG output as text lines and as XML elements, the raster image, and the
 * announcement of changes. The tests set the properties of a barcode first and then ask for one of
 * the outputs, which is when rejected data shows up as an exception. The text lines serve as the
 * reference for the scaled and the XML form.
 */
#include "templateproc/rules/Zint.XmlUtils.h"

#include "foundation/base/Exceptions.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <QRegularExpression>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

// Every number in the lines, in order.
std::vector<double> Numbers(const QStringList &lines)
{
    // A number counts only when it fills a whole quoted value: width="226" gives 226, while
    // "#000000" and "barcode" give nothing. Two outputs of the same structure thus give lists that
    // can be compared position by position.
    std::vector<double> numbers;
    static const QRegularExpression number(QStringLiteral("\"(-?[0-9.]+(?:e[-+]?[0-9]+)?)\""));
    for (const QString &line : lines)
        for (auto match = number.globalMatch(line); match.hasNext();)
            numbers.push_back(match.next().captured(1).toDouble());
    return numbers;
}

TEST(Zint, FreshBarcodeHoldsTheDefaults)
{
    const TZintBarcode barcode;
    EXPECT_EQ(S(barcode.Data()), "123456789");
    EXPECT_EQ(barcode.Scale(), 1.0F);
    EXPECT_EQ(barcode.Rotation(), r0);
    EXPECT_EQ(barcode.BarcodeType(), typeCODE128);
    EXPECT_TRUE(barcode.ShowHumanReadableText());
    EXPECT_EQ(barcode.InputMode(), imUNICODE);
    EXPECT_FALSE(barcode.Stacked());
}

TEST(Zint, TypeNamesNumbersOptionsAndModes)
{
    const struct
    {
        const char *Name;
        TZintType Type;
        int Symbology;
    } names[] = {
        {"qrcode", typeQRCODE, 58},   {"QRCODE", typeQRCODE, 58},    {"QrCode", typeQRCODE, 58},
        {"code128", typeCODE128, 20}, {"EXCODE39", typeEXCODE39, 9}, {"EAN128", typeEAN128, 16},
        {"bc412", typeBC412, 146},
    };
    // Names are found in any case but without the "type" prefix of the constants, which is why
    // "typeQRCODE" throws below. The symbology number must lead back to the same type.
    for (const auto &c : names) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TZintTypeStrings::Decode(QString::fromUtf8(c.Name)), c.Type);
        EXPECT_EQ(ZintSymbology(c.Type), c.Symbology);
        EXPECT_EQ(ZintTypeOf(c.Symbology), c.Type);
    }
    EXPECT_THROW(TZintTypeStrings::Decode(QStringLiteral("nope")), Exception);
    EXPECT_THROW(TZintTypeStrings::Decode(QStringLiteral("typeQRCODE")), Exception);
    // Unknown values do not throw in these two functions. The number 14 belongs to no type and
    // falls back to CODE128, and a type outside the enumeration gets that type's number, 20.
    EXPECT_EQ(ZintTypeOf(14), typeCODE128);
    EXPECT_EQ(ZintSymbology(TZintType(200)), 20);

    // The three options add up to 0x2000 + 0x0010 + 0x0001. On the way back the extra bit 0x0008
    // yields no option and is dropped.
    EXPECT_EQ(ZintOptionFlags({optNO_ASCII, optREADER_INIT, optCOMPLIANT_HEIGHT}), 0x2011);
    EXPECT_EQ(ZintOptionsOf(0x2011 | 0x0008),
              TZintOptions({optNO_ASCII, optREADER_INIT, optCOMPLIANT_HEIGHT}));
    EXPECT_EQ(ZintInputModeOf(0), imDATA);
    EXPECT_EQ(ZintInputModeOf(2), imGS1);
    // Numbers without an input mode of their own fall back to imUNICODE.
    EXPECT_EQ(ZintInputModeOf(3), imUNICODE);
    EXPECT_EQ(ZintInputModeOf(4), imUNICODE);
}

TEST(Zint, VectorTextLinesAndScale)
{
    TZintBarcode barcode;
    barcode.SetBarcodeType(typeUPCA);
    // Eleven digits are enough, because the twelfth digit of a UPC-A is the check digit, which is
    // computed.
    barcode.SetData(QStringLiteral("12345678901"));
    const QStringList lines = barcode.GetVector();
    // The lines are read by index below, from the front and from the end, so a shorter list must
    // stop the test here.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("  <svg width=\"226\" height=\"116.4\" version=\"1.1\"")))
        << S(lines[0]);
    EXPECT_EQ(S(lines[1]), "   xmlns=\"http://www.w3.org/2000/svg\">");
    EXPECT_EQ(S(lines[2]), "    <g id=\"barcode\" fill=\"#000000\">");
    EXPECT_EQ(S(lines[lines.size() - 2]), "    </g>");
    EXPECT_EQ(S(lines.last()), "  </svg>");
    // The leading digit of a UPC-A stands right-aligned before the bars, the check digit left-aligned after.
    const QString text = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("text-anchor=\"end\""))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("text-anchor=\"start\""))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("text-anchor=\"middle\""))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("font-family=\"Helvetica, sans-serif\""))) << S(text);

    barcode.SetScale(2.0F);
    const QStringList doubled = barcode.GetVector();
    const std::vector<double> single = Numbers(lines);
    const std::vector<double> twice = Numbers(doubled);
    // The loop reads both lists with one index, so unequal lengths must end the test first.
    ASSERT_EQ(single.size(), twice.size());
    for (size_t i = 0; i < single.size(); ++i) {
        if (single[i] != 1.1) { // the SVG version
            // Positions and sizes alike follow the scale: a width of 226 must become 452 and a
            // height of 116.4 must become 232.8, up to rounding in the text.
            EXPECT_NEAR(twice[i], 2 * single[i], 1e-3) << i;
        }
    }
}

TEST(Zint, RejectedDataRaisesTheLibraryMessageAndWarningsPass)
{
    TZintBarcode barcode;
    barcode.SetBarcodeType(typeEANX);
    barcode.SetData(QStringLiteral("ABC"));
    try {
        barcode.GetVector();
        // Reached only when GetVector returns; without it the test would pass although no error
        // was raised.
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(S(error.message()), "Error 284: Invalid character in data (digits and \"+\" only)");
    }
    // The same object is used again with the data "ABC", which PDF417 can encode. The rejected run
    // must therefore leave the barcode usable.
    barcode.SetBarcodeType(typePDF417);
    barcode.SetOption1(9); // a security level out of range: the library warns and uses its default
    EXPECT_NO_THROW(barcode.GetVector());
}

TEST(Zint, RasterKeepsTheColoursAsSet)
{
    TZintBarcode barcode;
    barcode.SetData(QStringLiteral("AB"));
    barcode.SetFGColor(QColor(0x12, 0x34, 0x56));
    barcode.SetBGColor(QColor(0xFE, 0xDC, 0xBA));
    EXPECT_EQ(barcode.FGColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(barcode.BGColor(), QColor(0xFE, 0xDC, 0xBA));
    const QImage image = barcode.GetBarcode();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), barcode.BarcodeSize());
    QSet<QRgb> colours;
    // Every third row is enough to meet bars and background. The mask removes the alpha byte, so
    // the set holds plain RGB values, and a blended colour at an edge would show up as a third
    // entry.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFFu);
    EXPECT_EQ(colours, (QSet<QRgb>{0x123456u, 0xFEDCBAu}));
    barcode.SetScale(2.0F);
    // BarcodeSize does not include the scale, so the image at scale 2 is twice that size in both
    // directions.
    EXPECT_EQ(barcode.GetBarcode().size(), barcode.BarcodeSize() * 2);
}

TEST(Zint, ChangesAreAnnouncedAndAFailedAnnouncementUndoesThem)
{
    TZintBarcode barcode;
    int changes = 0;
    barcode.OnChanged = [&changes] { ++changes; };
    TZintBarcode other;
    other.SetData(QStringLiteral("XYZ"));
    other.SetBarcodeType(typeQRCODE);
    other.SetHeight(33.0F);
    other.SetScale(3.0F);
    // Assign takes over four changed values but announces them once, so a listener never sees a
    // half-copied barcode.
    barcode.Assign(other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(S(barcode.Data()), "XYZ");
    EXPECT_EQ(barcode.BarcodeType(), typeQRCODE);
    EXPECT_EQ(barcode.Height(), 33.0F);
    EXPECT_EQ(barcode.Scale(), 3.0F);

    // The handler is called after the new value is set. When it throws, the setter restores the
    // old value and passes the exception on to the caller.
    barcode.OnChanged = [] { throw Exception(QStringLiteral("refused")); };
    EXPECT_THROW(barcode.SetData(QStringLiteral("new")), Exception);
    EXPECT_EQ(S(barcode.Data()), "XYZ");
    EXPECT_THROW(barcode.SetBarcodeType(typeCODE39), Exception);
    EXPECT_EQ(barcode.BarcodeType(), typeQRCODE);
}

TEST(Zint, SvgElementsMatchTheTextLines)
{
    TZintBarcodeXml barcode;
    barcode.SetData(QStringLiteral("AB<1"));
    barcode.SetScale(1.5F);
    TXMLDOMDocument doc;
    ASSERT_TRUE(doc.LoadXml(QByteArrayLiteral("<p/>")));
    barcode.GetSvgBarcode(doc.DocumentElement());
    const QStringList lines = barcode.GetVector();
    // The elements lie in the SVG namespace, where a plain "rect" in XPath would find none;
    // local-name() ignores the namespace.
    const auto rects = doc.SelectNodes(QStringLiteral("//*[local-name()='rect']"));
    EXPECT_EQ(int(rects.size()), int(lines.filter(QStringLiteral("<rect ")).size()));
    // Without a lower bound two empty outputs would also count as equal.
    EXPECT_GT(rects.size(), 10u);
    const QString xml = QString::fromUtf8(doc.Xml());
    EXPECT_TRUE(xml.contains(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""))) << S(xml);
    // The "<" of the data must be escaped exactly once, in the XML tree as well as in the text
    // lines.
    EXPECT_TRUE(xml.contains(QStringLiteral(">AB&lt;1</text>"))) << S(xml);
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("AB&lt;1"))) << S(lines.join(QString()));
}

} // namespace
