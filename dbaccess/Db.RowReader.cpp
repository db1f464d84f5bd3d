#include "dbaccess/Db.RowReader.h"

#include "dbaccess/Db.Connection.h"

#include <QSqlError>

TRowReader::TRowReader(QSqlQuery query, std::vector<int> columns, TGiveBack giveBack)
    : FQuery(std::move(query)), FColumns(std::move(columns)), FGiveBack(std::move(giveBack))
{}

int TRowReader::Size() const
{
    return Done() ? -1 : FQuery->size();
}

int TRowReader::ReadInto(std::vector<QVariantList> &rows, int count)
{
    int added = 0;
    while (!Done() && (count < 0 || added < count)) {
        if (!FQuery->next()) {
            // A driver that fails in the middle of a result ends it as if it were complete; the rows
            // read would then pass for all of them.
            const QSqlError error = FQuery->lastError();
            // A statement whose run failed goes with the reader instead of back to its lender.
            if (error.isValid())
                FGiveBack = {};
            Finish();
            if (error.isValid())
                throw EDatabase(error.text().trimmed(), error.nativeErrorCode().toInt());
            break;
        }
        QVariantList row;
        row.reserve(qsizetype(FColumns.size()));
        for (const int column : FColumns)
            row.append(column < 0 ? QVariant() : FQuery->value(column));
        rows.push_back(std::move(row));
        ++added;
        ++FRead;
    }
    return added;
}

void TRowReader::Finish()
{
    if (!FQuery)
        return;
    FQuery->finish();
    // Left without a query rather than with an empty one, which would look up the default connection.
    QSqlQuery done = std::move(*FQuery);
    FQuery.reset();
    if (FGiveBack)
        std::exchange(FGiveBack, {})(std::move(done));
}
