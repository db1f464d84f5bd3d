/*
 * Builds an enumeration's names by position: the entry after n commas gets ordinal n, and
 * spellings then replace single entries.
 */
#include "foundation/base/ClassesX.EnumInfo.h"

#include <QCoreApplication>

QStringList EnumDetail::IdentifierList(const char *identifiers, const TEnumSpelling *spellings,
                                       std::size_t spellingCount)
{
    QStringList names;
    for (const QString &part : QString::fromUtf8(identifiers).split(QLatin1Char(',')))
        names.append(part.trimmed());
    // With a count of 0 the loop never touches spellings, so it may be null.
    for (std::size_t i = 0; i < spellingCount; ++i) {
        if (spellings[i].ordinal < 0 || spellings[i].ordinal >= names.size())
            throw EEnumError(QCoreApplication::translate("ClassesX", "Typ-Info nicht ermittelbar"));
        names[spellings[i].ordinal] = QString::fromUtf8(spellings[i].text);
    }
    return names;
}
