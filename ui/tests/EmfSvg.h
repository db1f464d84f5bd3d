#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPolygon>
#include <QString>

// Enhanced metafiles read back by libemf2svg, a reader that shares nothing with the program's writer:
// its SVG text, and what the tests look for in it.
namespace EmfSvg {

// The SVG of the file's bytes; empty when the reader refuses them.
QString ToSvg(const QByteArray &emf);
struct TShape
{
    QPolygonF Points; // in the SVG's units
    QString Stroke;   // "#RRGGBB", empty for none
    QString Fill;
};
// The SVG's polyline and polygon shapes and its paths made of straight lines only.
QList<TShape> Shapes(const QString &svg);
// The points of every shape stroked in the colour.
QPolygonF StrokedPoints(const QList<TShape> &shapes, const QColor &color);
// The texts of its text elements.
QStringList Texts(const QString &svg);

} // namespace EmfSvg
