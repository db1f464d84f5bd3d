#pragma once

#include "foundation/xml/SaxHandlers.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes a UTF-8 document (with byte-order mark) event by event. Attributes are collected for the
// next start tag and belong to exactly that tag. With indentation on, a start tag below the root
// stands on a new line (a carriage return, no line feed) indented by two blanks per level, and an
// element with child elements closes on a line of its own; no other white space is added.
// Characters that XML cannot carry raise an Exception instead of producing an unreadable file.
// The output goes to the device given with setOutput() (not owned; it must stay open until the
// writer has been flushed), or, without one, into output().
class TSAXWriter
{
public:
    explicit TSAXWriter(bool noIndent = false, bool omitXmlDecl = false);
    virtual ~TSAXWriter();

    void setOutput(QIODevice *device);
    const QByteArray &output() const { return m_buffer; }
    // Hands what is buffered to the output device; raises an Exception when the device refuses it.
    void Flush();

    void StartDocument();
    void EndDocument();
    void StartElement(const QString &name, const QString &content = QString());
    void EndElement(const QString &name);
    void AddAttribute(const QString &qName, const QString &value);
    void ClearAttributes() { m_attributes.clear(); }
    TSAXAttributes &Attributes() { return m_attributes; }
    void Characters(QStringView chars);
    // The same for text that is already UTF-8.
    void Utf8Characters(QByteArrayView chars);
    void ProcessingInstruction(const QString &target, const QString &data);

private:
    void FlushWhenFull();
    void AppendEscaped(QStringView text, bool inAttribute);

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    TSAXAttributes m_attributes;
    int FLevel = 0;
    int FLastLevel = 0;
    bool FIndent;
    bool m_omitXmlDecl;
};
