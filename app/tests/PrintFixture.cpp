/*
 * Reads printed output back for the tests by running poppler's command line tools and taking their
 * standard output, and counts coloured pixels in pictures. A tool that fails yields an empty
 * result, never an exception, so tests notice it by their own checks.
 */
#include "app/tests/PrintFixture.h"

#include <QProcess>
#include <QRegularExpression>

namespace PrintFixture {

namespace {

QByteArray RunBytes(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False also when the program cannot be started; otherwise it has 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QString Run(const QString &program, const QStringList &arguments)
{
    return QString::fromUtf8(RunBytes(program, arguments));
}

} // namespace

QString PdfText(const QString &fileName, int page)
{
    // Page 0 reads the whole document; any other is given as both first and last page. The final
    // "-" sends the text to standard output.
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return Run(QStringLiteral("pdftotext"), arguments << fileName << QStringLiteral("-"));
}

QImage PdfPage(const QString &fileName, int dpi, int page)
{
    const QString number = QString::number(page);
    return QImage::fromData(
        RunBytes(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                  number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), fileName}),
        "PNG");
}

QString PdfInfo(const QString &fileName, const QString &name)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {fileName});
    // Only blanks and tabs are skipped after the colon, so an empty value does not pull in the
    // next line.
    const QRegularExpression line(QStringLiteral("^%1:[ \\t]*(.*)$").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

int CountPixels(const QImage &image, const QRect &rect, const QColor &color, int tolerance)
{
    int count = 0;
    // Outside the image this is empty, the loops do not run and the count is 0.
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The differences add up: 20 in each channel makes 60.
            const int distance = std::abs(pixel.red() - color.red()) +
                                 std::abs(pixel.green() - color.green()) +
                                 std::abs(pixel.blue() - color.blue());
            count += distance <= tolerance;
        }
    return count;
}

} // namespace PrintFixture
