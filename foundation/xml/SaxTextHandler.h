#pragma once

#include <QString>

class TSAXWriter;

// What the format's procedure talks to about the text content of the element it stands at (the
// text pseudo element): writing takes the text from the value and writes it at once, reading gives
// the text read (FChars).
class TTextHandler
{
public:
    virtual ~TTextHandler();

    virtual void Text(QString &value);
    // The same in UTF-8: long texts (number lists, packed rows) go between the document and their
    // values without a detour through UTF-16.
    virtual void Utf8Text(QByteArray &value);
    // Writes pending text (FChars) and empties it; the reader only empties it.
    virtual void Flush();

    QString FChars;
};

class TTextWriter : public TTextHandler
{
public:
    explicit TTextWriter(TSAXWriter &writer) : FWriter(writer) {}

    void Text(QString &value) override;
    void Utf8Text(QByteArray &value) override;
    void Flush() override;

protected:
    TSAXWriter &FWriter;
};

// The reader keeps the text as the parser delivered it, in UTF-8.
class TTextReader : public TTextHandler
{
public:
    void Text(QString &value) override;
    void Utf8Text(QByteArray &value) override;
    void Flush() override;

    QByteArray FUtf8;
};

// Cuts the line break and indentation that a writer puts before a child's start tag off the end of
// the text that precedes it: a final line feed followed by blanks only.
void CutIndentation(QString &text);
void CutIndentation(QByteArray &text);
