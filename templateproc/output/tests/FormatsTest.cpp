/*
 * Checks the GIF encoder by a round trip and the PDF info writer by its refusals. Pictures drawn
 * from formulas go through EncodeGif, come back through Qt's own GIF reader and are compared pixel
 * by pixel, so an independent decoder judges the encoder. The allowed deviation is zero where the
 * palette can hold each colour and larger where colours must be merged.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/output/Zep.Gif.h"
#include "templateproc/output/Zep.PdfInfo.h"
#include "testsupport/Caught.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

QImage ReadGif(const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a channel between the pictures.
int Deviation(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

QImage Pattern(int width, int height, int colours)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blue is the index itself, so up to 256 indices give as many different colours,
            // however red and green wrap round. With two colours the index is (x + y) % 2, a
            // chessboard.
            const int index = (x * 7 + y * 13) % colours;
            image.setPixel(x, y, qRgb(index * 37 % 256, index * 91 % 256, index % 256));
        }
    return image;
}

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) % 256));
    return image;
}

TEST(Gif, QtsReaderReadsWhatTheEncoderWrites)
{
    const struct
    {
        const char *Name;
        QImage Image;
        int Tolerance; // 0: the picture's own colours are kept
    } cases[] = {
        {"one pixel", Pattern(1, 1, 1), 0},
        {"two colours", Pattern(33, 17, 2), 0},
        // Runs long enough to fill the code table many times over.
        {"256 colours", Pattern(640, 480, 256), 0},
        {"many colours", Gradient(300, 200), 26},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray gif = EncodeGif(c.Image);
        EXPECT_TRUE(gif.startsWith("GIF89a"));
        EXPECT_TRUE(gif.endsWith(';'));
        const QImage read = ReadGif(gif);
        ASSERT_EQ(read.size(), c.Image.size());
        EXPECT_LE(Deviation(read, c.Image), c.Tolerance);
    }
}

TEST(Gif, GreysComeFromTheGreyRamp)
{
    // 256 greys and a colour: more colours than a palette holds.
    QImage greys(256, 4, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 4; ++y)
            greys.setPixel(x, y, qRgb(x, x, x));
    // Column 0 keeps black in its other three rows, so red is the 257th colour.
    greys.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage read = ReadGif(EncodeGif(greys));
    // A ramp of 40 greys is three and a bit levels apart, the colour cube's 51.
    EXPECT_LE(Deviation(read, greys), 4);
}

TEST(PdfInfo, AFileWithoutTrailerIsRefused)
{
    // The third file does have a trailer, but one without a /Root, and its startxref 9 leads to
    // the word trailer right after the nine bytes of the first line, not to a cross-reference
    // table.
    for (const QByteArray &pdf : {QByteArray(), QByteArray("%PDF-1.4\nkein Ende"),
                                  QByteArray("%PDF-1.4\ntrailer\n<< /Size 3 >>\nstartxref\n9\n%%EOF\n")}) {
        const EZelError error = Caught<EZelError>([&] { AddPdfInfo(pdf, {}); });
        EXPECT_STREQ(error.what(), "Die PDF-Datei kann nicht ergänzt werden");
    }
}

} // namespace
