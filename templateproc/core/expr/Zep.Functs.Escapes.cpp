#include "templateproc/core/expr/Zep.Functs.Escapes.h"

namespace Functs {

bool IsEscapable(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('{') || c == QLatin1Char('|') || c == QLatin1Char('}');
}

QString Unescaped(const QString &text)
{
    // Every evaluation of a constant asks for its text; most hold no escape and are shared as they are.
    if (!text.isEmpty() && !text.contains(QLatin1Char('\\')))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size() && IsEscapable(text.at(i + 1)))
            ++i;
        clean += text.at(i);
    }
    return clean;
}

} // namespace Functs
