/*
 * Renders a document as plain text so that tests can compare structure and formats as one string.
 * Each block gives a line with its paragraph values, followed by an indented line per fragment
 * with the text and its character format. Values are printed as stored, in pixels and points.
 */
#include "richtext/tests/DocumentOutline.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

// A run without a font of its own shows the document's default font.
QString RunOutline(const QTextCharFormat &format, const QFont &defaultFont)
{
    const QStringList families = format.fontFamilies().toStringList();
    // The size is printed as 0 when the run has none of its own; only the family falls back to the
    // default font.
    QString line = (families.isEmpty() ? defaultFont.family() : families.join(',')) + QLatin1Char(' ') +
                   QString::number(format.fontPointSize());
    if (format.fontWeight() >= QFont::DemiBold)
        line += QStringLiteral(" bold");
    if (format.fontItalic())
        line += QStringLiteral(" italic");
    if (format.fontUnderline())
        line += QStringLiteral(" underline");
    if (format.fontStrikeOut())
        line += QStringLiteral(" strike");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        line += QStringLiteral(" super");
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        line += QStringLiteral(" sub");
    // A colour appears only if set, so a run without one differs from a run set explicitly to
    // black.
    if (format.foreground().style() != Qt::NoBrush)
        line += QStringLiteral(" color ") + format.foreground().color().name();
    if (format.background().style() != Qt::NoBrush)
        line += QStringLiteral(" back ") + format.background().color().name();
    return line;
}

} // namespace

QString DocumentOutline(const QTextDocument &document)
{
    QString outline;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        outline += QStringLiteral("paragraph align %1 left %2 right %3 first %4 above %5 below %6")
                       .arg(int(format.alignment() & Qt::AlignHorizontal_Mask))
                       .arg(format.leftMargin())
                       .arg(format.rightMargin())
                       .arg(format.textIndent())
                       .arg(format.topMargin())
                       .arg(format.bottomMargin());
        // Item numbers count from 0 within their list, so a second list right after the first
        // shows by starting at 0 again.
        if (const QTextList *list = block.textList())
            outline += QStringLiteral(" list %1 style %2 indent %3")
                           .arg(list->itemNumber(block))
                           .arg(int(list->format().style()))
                           .arg(list->format().indent());
        outline += QLatin1Char('\n');
        // Both strings go into one arg call, which replaces in a single pass: a "%2" inside the
        // document's text stays as it is.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            outline += QStringLiteral("  \"%1\" %2\n")
                           .arg(it.fragment().text(),
                                RunOutline(it.fragment().charFormat(), document.defaultFont()));
    }
    return outline;
}
