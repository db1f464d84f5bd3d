/*
 * Converts Markdown with a fresh converter per call and normalizes the output for comparison.
 */
#include "MdConvert.h"

#include "templateproc/markdown/Md.Markdown.h"

std::ostream &operator<<(std::ostream &Stream, const TMdCase &Case)
{
    return Stream << Case.Name;
}

QString MdToXhtml(const QString &Markdown, const QString &Options)
{
    Markdown::TMarkdown converter;
    // The blank at the end separates this option from the caller's.
    converter.SetOptions(QStringLiteral("OmitXmlDecl ") + Options);
    QString xhtml = converter.Transform(Markdown);
    if (xhtml.startsWith(QChar(0xFEFF)))
        xhtml.remove(0, 1);
    // A "&#13;" without a line feed right after it stays visible.
    return xhtml.replace(QStringLiteral("&#13;\n"), QStringLiteral("\n"));
}
