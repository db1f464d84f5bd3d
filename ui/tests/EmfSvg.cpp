/*
 * Turns metafile bytes into SVG text with libemf2svg and reads the drawn outlines and written
 * texts back out of it. The string from ToSvg goes to Shapes or Texts, which each parse it from
 * the start, and StrokedPoints filters the list that Shapes returns. No state is kept between
 * calls. Malformed XML ends a parse early, and what was gathered until then is returned.
 */
#include "ui/tests/EmfSvg.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <emf2svg.h>

#include <cstdlib>

namespace EmfSvg {

QString ToSvg(const QByteArray &emf)
{
    generatorOptions options{};
    options.svgDelimiter = true;
    // data() on this non-const copy detaches it, so the caller's bytes stay untouched whatever
    // happens to the buffer.
    QByteArray input = emf;
    char *out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), static_cast<size_t>(input.size()), &out, &length, &options);
    const QString svg = ok && out ? QString::fromUtf8(out, static_cast<qsizetype>(length)) : QString();
    // Freed only after fromUtf8 has copied the text; free accepts null too.
    std::free(out);
    return svg;
}

QList<TShape> Shapes(const QString &svg)
{
    QList<TShape> shapes;
    QXmlStreamReader reader(svg);
    // A minus sign starts a new number, so "10-5" gives 10 and -5 without a separator.
    const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?([eE]-?[0-9]+)?"));
    const auto numbers = [&](const QString &text) {
        QList<double> values;
        for (auto it = number.globalMatch(text); it.hasNext();)
            values.append(it.next().captured().toDouble());
        return values;
    };
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        QString points;
        if (name == QLatin1String("polyline") || name == QLatin1String("polygon"))
            points = reader.attributes().value(QLatin1String("points")).toString();
        else if (name == QLatin1String("path")) {
            const QString d = reader.attributes().value(QLatin1String("d")).toString();
            // Straight lines only: moves, lines and closes.
            if (d.contains(QRegularExpression(QStringLiteral("[^MmLlZz0-9.,eE\\s-]"))))
                continue;
            points = d;
        } else {
            continue;
        }
        const QList<double> values = numbers(points);
        TShape shape;
        // Values pair up as x and y: "1,2 3,4 5" gives two points and the odd 5 is dropped.
        for (qsizetype i = 0; i + 1 < values.size(); i += 2)
            shape.Points.append(QPointF(values[i], values[i + 1]));
        shape.Stroke = reader.attributes().value(QLatin1String("stroke")).toString().toUpper();
        shape.Fill = reader.attributes().value(QLatin1String("fill")).toString().toUpper();
        shapes.append(shape);
    }
    return shapes;
}

QPolygonF StrokedPoints(const QList<TShape> &shapes, const QColor &color)
{
    // QColor names red "#ff0000"; upper case matches the form in which Shapes stores its strokes.
    const QString name = color.name().toUpper();
    QPolygonF points;
    for (const TShape &shape : shapes)
        if (shape.Stroke == name)
            points += shape.Points;
    return points;
}

QStringList Texts(const QString &svg)
{
    QStringList texts;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        // Takes in the text of nested elements and leaves the reader at the closing tag, so the
        // loop goes on behind it.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("text"))
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return texts;
}

} // namespace EmfSvg
