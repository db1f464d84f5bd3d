/*
 * Runs a whole template file over an XML and a JSON data file, compares the result with a stored
 * golden file, then looks into the transformed document for the failing rule's message and two
 * barcodes. Each barcode is checked by drawing its SVG into a picture and letting zbarimg read it
 * back, so that program has to be installed and on the search path.
 */
#include "templateproc/rules/tests/RuleFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>

#include <libxml/tree.h>

namespace {

// A file that cannot be opened fails the test without stopping it; the caller then gets an empty
// array.
QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

QString DataFile(const char *name)
{
    return QStringLiteral(MORV_TEST_DATA "/") + QString::fromUtf8(name);
}

class EndToEnd : public RuleFixture
{
protected:
    // The data of the barcode that the SVG element shows, as zbarimg reads it from a picture of it.
    QString Decode(xmlNode *svg)
    {
        xmlBuffer *buffer = xmlBufferCreate();
        xmlNodeDump(buffer, svg->doc, svg, 0, 0);
        // The bytes are copied here because xmlBufferContent points into the buffer that is freed
        // next.
        const QByteArray xml(reinterpret_cast<const char *>(xmlBufferContent(buffer)));
        xmlBufferFree(buffer);
        QSvgRenderer renderer(xml);
        EXPECT_TRUE(renderer.isValid());
        // A quiet zone around the symbol, which the renderer does not draw.
        QImage image(renderer.defaultSize() + QSize(80, 80), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the border needs this fill to be white.
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(40, 40), renderer.defaultSize()));
        painter.end();
        const QString picture = dir.filePath(QStringLiteral("code%1.png").arg(++FPictures));
        EXPECT_TRUE(image.save(picture));
        QProcess zbar;
        // With --raw the output is the bare data without the symbology name, so it compares
        // directly once the line end is trimmed.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), picture});
        EXPECT_TRUE(zbar.waitForFinished(30000));
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }

private:
    int FPictures = 0;
};

TEST_F(EndToEnd, TemplateOverXmlAndJsonGivesTheGoldenResult)
{
    // Both sources have to be added before Run, whose walk chooses its starting node from them.
    source.AddFile(DataFile("order.xml"), stNull);
    source.AddFile(DataFile("customer.json"), stNull);
    Run(QString::fromUtf8(ReadFile(DataFile("invoice.xhtml"))));
    EXPECT_EQ(S(QString::fromUtf8(doc.Xml())),
              S(QString::fromUtf8(ReadFile(DataFile("invoice.golden.xhtml")))));
    // The failing content rule is the only error, and it shows in place.
    EXPECT_EQ(S(Errors()), "Berechnung von \"'a'b'\" gescheitert");
    xmlNode *failed = doc.SelectSingleNode(QStringLiteral("/h:html/h:body/h:span"));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(S(Inner(failed)).starts_with("Fehler in Content-Regel bei Element \"//html/body/span\": "));

    xmlNode *code128 = doc.SelectSingleNode(QStringLiteral("//h:span[@id='c128']/*"));
    xmlNode *qr = doc.SelectSingleNode(QStringLiteral("//h:span[@id='qr']/*"));
    ASSERT_NE(code128, nullptr);
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(S(Decode(code128)), "A-1042");
    EXPECT_EQ(S(Decode(qr)), "Werkstatt Ost");
}

} // namespace
