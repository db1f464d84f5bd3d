/*
 * Expands a line template in one pass from left to right, copying plain text and putting the named
 * line in place of each percent sign with digits.
 */
#include "rurudov/Rurudov.Lines.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <cstdint>
#include <limits>

namespace {
bool IsDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which the subtraction of '0' below
    // cannot turn into values.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString ExpandLineTemplate(const QString &lineTemplate, const QStringList &lines, int base)
{
    QString result;
    result.reserve(lineTemplate.size());
    qsizetype p = 0;
    while (p < lineTemplate.size()) {
        const qsizetype percent = lineTemplate.indexOf(QLatin1Char('%'), p);
        if (percent < 0) {
            result += QStringView(lineTemplate).sliced(p);
            break;
        }
        result += QStringView(lineTemplate).sliced(p, percent - p);
        qsizetype q = percent + 1;
        while (q < lineTemplate.size() && IsDigit(lineTemplate.at(q)))
            ++q;
        if (q == percent + 1) {
            result += QLatin1Char('%');
            p = q;
            continue;
        }
        const QStringView digits = QStringView(lineTemplate).sliced(percent + 1, q - percent - 1);
        std::int64_t number = 0;
        for (const QChar digit : digits) {
            number = number * 10 + (digit.unicode() - '0');
            // Checked after each digit, so the 64-bit number cannot overflow however long the run
            // is.
            if (number > std::numeric_limits<std::int32_t>::max())
                throw EConvertError(
                    QCoreApplication::translate("Rurudov.Lines", "'%1' ist kein gültiger Integerwert")
                        .arg(digits.toString()));
        }
        // With base 1, "%12" gives index 11, while "%0" gives -1 and inserts nothing.
        const std::int64_t index = number - base;
        if (index >= 0 && index < lines.size())
            result += lines.at(qsizetype(index));
        p = q;
    }
    return result;
}
