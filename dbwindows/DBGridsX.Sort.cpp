/*
 * Turns a text of index field names into column keys and sorts the rows of the source model by
 * them. SetIndexFieldNames parses the text through Keys, has all records fetched and starts the
 * sort, during which lessThan compares two rows key by key.
 */
#include "dbwindows/DBGridsX.Sort.h"

#include "dbwindows/DBGridsX.Model.h"

#include <QRegularExpression>

std::vector<TIndexSortProxy::TKey> TIndexSortProxy::Keys(const QString &names) const
{
    std::vector<TKey> keys;
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    for (const QString &part : names.split(separators, Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(u' ');
        bool desc = false;
        // A direction needs a name before it, so a lone "Desc" is taken as a field. "Last Name
        // desc" gives the field "Last Name", descending.
        if (words.size() > 1 && (words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ||
                                 words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
            desc = words.takeLast().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        }
        const QString field = words.join(u' ');
        for (int column = 0; column < sourceModel()->columnCount(); ++column) {
            if (sourceModel()
                    ->headerData(column, Qt::Horizontal)
                    .toString()
                    .compare(field, Qt::CaseInsensitive) == 0) {
                keys.push_back({column, desc});
                break;
            }
        }
    }
    return keys;
}

void TIndexSortProxy::SetIndexFieldNames(const QString &names)
{
    FIndexFieldNames = names;
    FKeys = sourceModel() ? Keys(names) : std::vector<TKey>();
    if (FKeys.empty()) {
        // Column -1 returns the proxy to the source's own order.
        sort(-1);
        return;
    }
    if (auto *records = qobject_cast<TDataSetModel *>(sourceModel()))
        records->FetchAll();
    // The keys decide in lessThan; the column only switches sorting on.
    invalidate();
    // The order stays ascending because lessThan applies each key's direction itself; a descending
    // sort here would turn them all round.
    sort(0, Qt::AscendingOrder);
}

bool TIndexSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    for (const TKey &key : FKeys) {
        const QVariant a = sourceModel()->index(left.row(), key.Column).data(Qt::EditRole);
        const QVariant b = sourceModel()->index(right.row(), key.Column).data(Qt::EditRole);
        int order = 0;
        // Null against a value gives 0 - 1 = -1 and so comes first, or last with DESC; two Nulls
        // give 0 and leave it to the next key.
        if (a.isNull() || b.isNull())
            order = int(!a.isNull()) - int(!b.isNull());
        else {
            const QPartialOrdering compared = QVariant::compare(a, b);
            order = compared == QPartialOrdering::Less ? -1 : compared == QPartialOrdering::Greater ? 1 : 0;
            if (compared == QPartialOrdering::Unordered)
                order = QString::localeAwareCompare(a.toString(), b.toString());
        }
        if (order != 0)
            return key.Desc ? order > 0 : order < 0;
    }
    // Equal keys keep the data set's order.
    return left.row() < right.row();
}
