/*
 * Writes a multipart/related MIME message, an HTML page together with the resources it refers to.
 * AddPart only collects parts; Text does the work, picking a boundary that fits all of them,
 * writing the message header and then each part with its own header and encoded body. SaveToFile
 * writes the result of Text to a file. Date and boundary are made anew on each call of Text, so
 * two calls on the same message give different bytes.
 */
#include "templateproc/core/media/MimeMessage.h"

#include "foundation/base/SaveWhole.h"
#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace {

// Longest encoded line, not counting CR LF; MIME sets it for both quoted-printable and Base64.
constexpr qsizetype LineLimit = 76;

QByteArray EncodedHeaderText(const QString &text)
{
    // Printable ASCII passes unchanged. One other character, control characters and line breaks
    // included, makes the whole text an encoded word: "Über" gives "=?utf-8?B?w5xiZXI=?=".
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return text.toLatin1();
    return "=?utf-8?B?" + text.toUtf8().toBase64() + "?=";
}

bool IsTextType(const QString &contentType)
{
    return contentType.startsWith(QLatin1String("text/"), Qt::CaseInsensitive);
}

// "=_" never occurs in quoted-printable (it writes '=' as "=3D") nor in Base64; 8-bit parts are
// searched for it.
QByteArray NewBoundary(const std::vector<TMimeMessage::TPart> &parts)
{
    for (;;) {
        const QByteArray boundary =
            "----=_NextPart_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        // The stored encoding is enough here, because Text turns meAuto into quoted-printable or
        // Base64 only. Without parts the first boundary is taken.
        if (std::none_of(parts.begin(), parts.end(), [&boundary](const TMimeMessage::TPart &part) {
                return part.Encoding == me8Bit && part.Body.contains(boundary);
            }))
            return boundary;
    }
}

// Text in its canonical form: every line break CR LF.
QByteArray CrLfLines(const QByteArray &bytes)
{
    QByteArray result;
    result.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The check reads the source, not the result, so an existing CR LF is not doubled:
        // "a\nb\r\n" becomes "a\r\nb\r\n".
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            result += '\r';
        result += bytes[i];
    }
    return result;
}

// Bytes as Base64 in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray result;
    // Every line gets its break, the last one too: 60 bytes give 80 characters, written as lines
    // of 76 and 4.
    for (qsizetype at = 0; at < encoded.size(); at += LineLimit)
        result += encoded.mid(at, LineLimit) + "\r\n";
    return result;
}

} // namespace

QByteArray QuotedPrintable(const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    QByteArray line;
    const auto endLine = [&](const char *lineBreak) {
        // Blanks at the end of a line would be lost in transport: they are written encoded.
        if (!line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t'))) {
            // A blank becomes "=20" and a tab "=09". Encoding the last one is enough, as the line
            // then no longer ends in a blank.
            const char last = line.back();
            line.chop(1);
            line += '=';
            line += hex[uchar(last) >> 4];
            line += hex[uchar(last) & 15];
        }
        result += line + lineBreak;
        line.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        // The CR of a CR LF pair is dropped and the LF that follows ends the line. A CR standing
        // alone is data and is written as "=0D".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (c == '\n') {
            endLine("\r\n");
            continue;
        }
        QByteArray piece;
        // Blanks are taken literally here, as only endLine knows whether one ends the line. '='
        // becomes "=3D", and "ü" in UTF-8 becomes "=C3=BC".
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t')
            piece = QByteArray(1, char(c));
        else
            piece = QByteArray{"="} + hex[c >> 4] + hex[c & 15];
        // Room for a soft break "=" and a possibly encoded blank at the end.
        if (line.size() + piece.size() > LineLimit - 3) {
            // A line thus holds at most 73 characters. The soft break makes it 74; a blank in last
            // place, encoded by endLine, makes it 72 + 3 = 75. Pieces are added whole, so no "=C3"
            // is split between lines.
            result += line + "=\r\n";
            line.clear();
        }
        line += piece;
    }
    // The line break before the next boundary belongs to the boundary.
    endLine("");
    return result;
}

void TMimeMessage::AddPart(const QString &contentType, const QString &location, const QByteArray &body,
                           TMimeEncoding encoding)
{
    // Order counts: the header names no start part, so readers take the first part as the root,
    // which is declared as text/html.
    FParts.push_back({contentType, location, body, encoding});
}

QByteArray TMimeMessage::Text() const
{
    const QByteArray boundary = NewBoundary(FParts);
    QByteArray text;
    text += "From: <Velmora>\r\n";
    text += "Subject: " + EncodedHeaderText(FSubject) + "\r\n";
    // The C locale gives English day and month names whatever the system language is.
    text += "Date: " +
            QLocale::c()
                .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t"))
                .toLatin1() +
            "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text +=
        "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n";
    // The empty line ends the header. The sentence lies before the first boundary, where MIME
    // readers skip it.
    text += "\r\nThis is a multi-part message in MIME format.\r\n";
    for (const TPart &part : FParts) {
        // A given encoding wins. With meAuto "text/css" becomes quoted-printable, "image/png" and
        // an empty type Base64.
        const TMimeEncoding encoding = part.Encoding != meAuto        ? part.Encoding
                                       : IsTextType(part.ContentType) ? meAuto
                                                                      : meBase64;
        const QByteArray type =
            part.ContentType.isEmpty() ? QByteArray("application/octet-stream") : part.ContentType.toLatin1();
        // The CR LF before the dashes belongs to the boundary and does not lengthen the previous
        // body.
        text += "\r\n--" + boundary + "\r\n";
        // Bodies are not converted, so text has to be passed in as UTF-8 to fit the charset named
        // here.
        text += "Content-Type: " + type + (encoding != meBase64 ? "; charset=\"utf-8\"" : "") + "\r\n";
        // Indexed by the enum value, so the order must follow TMimeEncoding: meAuto, me8Bit,
        // meBase64.
        static const char *const names[] = {"quoted-printable", "8bit", "base64"};
        text += QByteArray("Content-Transfer-Encoding: ") + names[encoding] + "\r\n";
        if (!part.Location.isEmpty())
            text += "Content-Location: " + QUrl(part.Location).toEncoded() + "\r\n";
        text += "\r\n";
        switch (encoding) {
        case meAuto:
            text += QuotedPrintable(part.Body);
            break;
        case me8Bit:
            text += CrLfLines(part.Body);
            break;
        case meBase64:
            text += Base64Lines(part.Body);
            break;
        }
    }
    text += "\r\n--" + boundary + "--\r\n";
    return text;
}

void TMimeMessage::SaveToFile(const QString &fileName) const
{
    // The message is complete in memory before the file is touched. The cause of a failure travels
    // along as the nested exception.
    if (const auto error = SaveWhole(fileName, Text()))
        throw EZelError(
            QCoreApplication::translate("MimeMessage", "Die Datei \"%1\" kann nicht erstellt werden")
                .arg(fileName),
            std::make_exception_ptr(Exception(*error)));
}
