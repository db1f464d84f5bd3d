/*
 * Turns the description of an element into the flat list of lines exchanged with the localisation
 * tool, and back. Both directions rely on the same order, nine fixed lines and then pairs of text
 * and identifier, so SetDdeLines and GetDdeLines must change together.
 */
#include "remote/Local.Prop.h"

#include "foundation/base/Exceptions.h"

#include <QRegularExpression>

namespace Local {
namespace {
// Lines 0 to 8 hold the fixed fields, the text lines follow in pairs.
constexpr qsizetype FixedLines = 9;

QString OneLine(const QString &text)
{
    // The pair "\r\n" is tried first, so it becomes one blank instead of two: "a\r\nb" gives "a
    // b".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.contains(breaks) ? QString(text).replace(breaks, QStringLiteral(" ")) : text;
}

int IdOf(const QString &line)
{
    bool ok = false;
    const int id = line.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" ist keine gültige Text-Kennung").arg(line));
    return id;
}
} // namespace

void TProp::Clear()
{
    *this = TProp();
}

void TProp::SetDdeLines(QStringList &lines) const
{
    lines = {App,
             Local,
             Modul,
             Name,
             Class,
             OneLine(Capt),
             QString::number(CaptID),
             OneLine(Hint),
             QString::number(HintID)};
    for (const TText &line : Lines)
        lines << OneLine(line.Text) << QString::number(line.Id);
}

void TProp::GetDdeLines(const QStringList &lines)
{
    Clear();
    QString *const texts[] = {&App, &Local, &Modul, &Name, &Class, &Capt};
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < 6 && i < count; ++i)
        *texts[i] = lines.at(i);
    if (count > 6)
        CaptID = IdOf(lines.at(6));
    if (count > 7)
        Hint = lines.at(7);
    if (count > 8)
        HintID = IdOf(lines.at(8));
    for (qsizetype i = FixedLines; i + 1 < count; i += 2)
        Lines.append({lines.at(i), IdOf(lines.at(i + 1))});
}

} // namespace Local
