#pragma once

#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

// The rows of one executed query, read from the driver only as they are asked for: a large result
// costs its rows when they are wanted, not when the query runs. Each row holds the values of the query
// columns the reader was given, in that order; a column of -1 gives Null (a field the query lacks).
// Reading failed when the driver reports an error where the rows end: EDatabase, and the reader is
// done. Main thread only.

class TRowReader
{
public:
    // Whoever lent the query gets it back when the reader is done with it.
    using TGiveBack = std::function<void(QSqlQuery query)>;

    TRowReader() = default;
    TRowReader(QSqlQuery query, std::vector<int> columns, TGiveBack giveBack = {});
    TRowReader(TRowReader &&) = default;
    TRowReader &operator=(TRowReader &&) = default;

    // True once every row was read, the reader was finished or never given a query.
    bool Done() const { return !FQuery || !FQuery->isActive(); }
    // The rows handed out so far.
    int Read() const { return FRead; }
    // The number of rows of the whole result, where the driver knows it before they are read; -1 else.
    int Size() const;
    // Appends rows up to count (every row when count is negative); the rows that came.
    int ReadInto(std::vector<QVariantList> &rows, int count);
    // Gives the query back to the driver; the rows not read are dropped.
    void Finish();

private:
    std::optional<QSqlQuery> FQuery;
    std::vector<int> FColumns;
    TGiveBack FGiveBack;
    int FRead = 0;
};
