#pragma once

#include <QString>
#include <QTextEdit>

// The program's rich edit: a text edit that is either in plain-text mode (its content is plain text, and
// pasted text loses its formats) or holds rich text that moves in and out as RTF.
class TRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit TRichEdit(QWidget *parent = nullptr);

    bool PlainTextMode() const { return m_plainTextMode; }
    void SetPlainTextMode(bool on);

private:
    bool m_plainTextMode = false;
};

// An empty text clears the edit and puts it into plain-text mode; a text that starts with "{\rtf1"
// (compared case-sensitively) is read as RTF, any other text is shown as plain text in plain-text mode.
// RTF the reader cannot read raises ERtfError and leaves the edit empty.
void SetRichText(TRichEdit &edit, const QString &text);

// Empty for an edit without text; plain text (lines ending with CR LF) in plain-text mode; RTF otherwise,
// with every character the edit holds (those beyond Windows-1252 as "\uN").
QString GetRichText(const TRichEdit &edit);

// Dest takes Source's plain-text mode and content.
void CopyRichText(const TRichEdit &source, TRichEdit &dest);
