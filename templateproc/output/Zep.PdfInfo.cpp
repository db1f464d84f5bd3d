/*
 * Reads what an appended section must link to out of the last trailer, then builds that section as
 * one byte string. AddPdfInfo notes each byte offset just before it appends the part that the
 * offset points to, so the order of the appends is fixed. The helpers turn texts and dates into
 * PDF strings and pick single values from the trailer.
 */
#include "templateproc/output/Zep.PdfInfo.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdlib>

namespace {

[[noreturn]] void RaiseCannotUpdate()
{
    throw EZelError(QCoreApplication::translate("Zep.PdfInfo", "Die PDF-Datei kann nicht ergänzt werden"));
}

// A text string of any characters: UTF-16BE behind its byte-order mark, in hexadecimal.
QByteArray TextString(const QString &text)
{
    // "Tür" becomes <FEFF005400FC0072>. Characters beyond the 16-bit range pass as their two
    // surrogates, which is what UTF-16BE wants.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray DateString(const QDateTime &time)
{
    // Minutes east of UTC. The sign is written apart from the absolute values: -210 gives -03'30'.
    const int offset = time.offsetFromUtc() / 60;
    const QString zone = offset == 0 ? QStringLiteral("Z")
                                     : QString::asprintf("%c%02d'%02d'", offset < 0 ? '-' : '+',
                                                         std::abs(offset) / 60, std::abs(offset) % 60);
    return '(' + (time.toString(QStringLiteral("'D:'yyyyMMddHHmmss")) + zone).toLatin1() + ')';
}

// The value of a key in the trailer dictionary: a number or an indirect reference "n g R".
QByteArray TrailerValue(const QByteArray &trailer, const char *key)
{
    // The optional group takes a whole reference, "/Root 5 0 R" giving "5 0 R", yet stops after
    // the number in "/Size 12".
    const QRegularExpression pattern(
        QStringLiteral("/%1\\s+(\\d+(?:\\s+\\d+\\s+R)?)").arg(QLatin1String(key)));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(trailer));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

QByteArray AddPdfInfo(const QByteArray &pdf, const TPdfInfo &info)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailerAt < 0)
        RaiseCannotUpdate();
    const QByteArray trailer = pdf.mid(trailerAt, startxref - trailerAt);
    // 9 is the length of "startxref"; the first line after it holds the offset of the previous
    // cross-reference section.
    const QByteArray previous = pdf.mid(startxref + 9).trimmed().split('\n').value(0).trimmed();
    const QByteArray size = TrailerValue(trailer, "Size");
    const QByteArray root = TrailerValue(trailer, "Root");
    bool numbers = false;
    // Size is one above the highest object number, so it is the first free one. A reference here
    // fails the conversion and raises the error.
    const int object = size.toInt(&numbers);
    if (!numbers || root.isEmpty() || previous.isEmpty())
        RaiseCannotUpdate();

    // The new object must start on a line of its own; objectAt counts the added line break.
    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qsizetype objectAt = pdf.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<< /Title " + TextString(info.Title) + " /Producer " +
              TextString(info.Producer) + " /CreationDate " + DateString(info.CreationDate) + " >>\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    // An entry has exactly 20 bytes, including the space before the line break; offset 1234 is
    // written as 0000001234.
    update += "xref\n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    // The file's identifier stays that of the file the update belongs to.
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("/ID\\s*\\[[^\\]]*\\]")).match(QString::fromLatin1(trailer));
    // With an old Size of 12 the new object is 12 and Size becomes 13. Prev keeps the older
    // objects reachable.
    update += "trailer\n<< /Size " + QByteArray::number(object + 1) + " /Root " + root + " /Info " +
              QByteArray::number(object) + " 0 R /Prev " + previous +
              (id.hasMatch() ? ' ' + id.captured().toLatin1() : QByteArray()) + " >>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";
    return pdf + update;
}
