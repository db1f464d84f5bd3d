/*
 * Moves the content of the rich edit in and out as one string. The plain-text flag ties the two
 * directions together: SetRichText sets it from how the text starts, and GetRichText reads it to
 * choose between plain text and RTF.
 */
#include "ui/controls/RichEditX.h"

#include "foundation/base/CodePage.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

TRichEdit::TRichEdit(QWidget *parent) : QTextEdit(parent)
{}

void TRichEdit::SetPlainTextMode(bool on)
{
    m_plainTextMode = on;
    setAcceptRichText(!on);
}

void SetRichText(TRichEdit &edit, const QString &text)
{
    if (text.isEmpty()) {
        edit.clear();
        edit.SetPlainTextMode(true);
        return;
    }
    const bool plain = !text.startsWith(QStringLiteral("{\\rtf1"));
    edit.SetPlainTextMode(plain);
    if (plain) {
        edit.setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    // The text stands for the bytes of RTF in the code page the program wrote them in.
    ReadRtf(StringToWin1252(text), *edit.document());
}

QString GetRichText(const TRichEdit &edit)
{
    if (edit.document()->isEmpty())
        return {};
    if (edit.PlainTextMode())
        return edit.toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QString::fromLatin1(WriteRtf(*edit.document()));
}

void CopyRichText(const TRichEdit &source, TRichEdit &dest)
{
    SetRichText(dest, GetRichText(source));
    // An empty source yields an empty text, which puts dest into plain-text mode, so the source's
    // own mode has to be set after the content.
    dest.SetPlainTextMode(source.PlainTextMode());
}
