#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// How a part's bytes are written.
enum TMimeEncoding
{
    meAuto,   // text parts quoted-printable in UTF-8, all others Base64
    me8Bit,   // as they are, in UTF-8, line breaks made CR LF
    meBase64, // Base64, whatever the type
};

// A MIME message of the kind "multipart/related", as an MHT file holds a web page with what it embeds:
// the first part is the page, every further part one resource named by its location. With meAuto no line
// of the message is longer than 76 characters; the boundary never occurs inside a part.
class TMimeMessage
{
public:
    struct TPart
    {
        QString ContentType; // "text/html", "image/png" ...; an empty one is sent as octet stream
        QString Location;    // the URL by which the page refers to the part
        QByteArray Body;     // the bytes; a text part's bytes are UTF-8
        TMimeEncoding Encoding = meAuto;
    };

    void SetSubject(const QString &subject) { FSubject = subject; }
    QString Subject() const { return FSubject; }
    void AddPart(const QString &contentType, const QString &location, const QByteArray &body,
                 TMimeEncoding encoding = meAuto);
    const std::vector<TPart> &Parts() const { return FParts; }

    // The whole message with its headers, lines ended by CR LF.
    QByteArray Text() const;
    // Writes Text() through a temporary file that replaces fileName only when complete; a file that
    // cannot be written raises EZelError "Die Datei "%s" kann nicht erstellt werden".
    void SaveToFile(const QString &fileName) const;

private:
    QString FSubject;
    std::vector<TPart> FParts;
};

// Bytes as quoted-printable text (RFC 2045): line breaks in the bytes become CR LF, lines are broken
// softly before 76 characters; the text ends without a line break of its own.
QByteArray QuotedPrintable(const QByteArray &bytes);
