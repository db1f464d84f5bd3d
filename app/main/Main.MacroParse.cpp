#include "app/main/Main.MacroParse.h"

namespace {
// Positions count from 1 as the macro's writers count them; 0 is "not found", and a search that
// starts at 0 finds nothing.
qsizetype Pos(const QString &text, QChar c, qsizetype from)
{
    if (from <= 0)
        return 0;
    return text.indexOf(c, from - 1) + 1;
}

QString Sub(const QString &text, qsizetype first, qsizetype last)
{
    return last < first ? QString() : text.mid(first - 1, last - first + 1);
}

// The position of the quote that closes a quoted text opened at open, passing over doubled quotes;
// 0 when there is none.
qsizetype ClosingQuote(const QString &text, qsizetype open)
{
    for (qsizetype at = Pos(text, QLatin1Char('"'), open + 1); at > 0;
         at = Pos(text, QLatin1Char('"'), at + 2)) {
        if (at == text.size() || text.at(at) != QLatin1Char('"'))
            return at;
    }
    return 0;
}
} // namespace

QString MacroText(const QString &text)
{
    const QString quote(QLatin1Char('"'));
    return quote + QString(text).replace(quote, quote + quote) + quote;
}

std::optional<TMacro> ParseMacro(const QStringList &lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const QString &t = lines.first();
    const qsizetype a = Pos(t, QLatin1Char('['), 1);
    qsizetype b = Pos(t, QLatin1Char(']'), a);
    const qsizetype c = Pos(t, QLatin1Char('('), a);
    const qsizetype d = Pos(t, QLatin1Char(')'), c);
    if (b == 0)
        return std::nullopt;
    if (d > 0)
        b = c;
    TMacro macro;
    macro.Command = Sub(t, a + 1, b - 1).trimmed();
    // A quote counts only inside the parentheses: "[Save] \"x\"" has no argument.
    const qsizetype e = Pos(t, QLatin1Char('"'), c);
    const qsizetype f = e > 0 ? ClosingQuote(t, e) : 0;
    if (f > 0) {
        macro.Text = Sub(t, e + 1, f - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    } else if (d > 0) {
        bool ok = false;
        const int number = Sub(t, c + 1, d - 1).trimmed().toInt(&ok);
        macro.Number = ok ? number : 0;
    }
    return macro;
}
