#pragma once

#include "schema/Schema.Sql.h"

// What the generators of SELECT texts share on top of a dialect: spelled names, the names of query
// parameters and a text that wraps its lines at 100 characters.

class TSchemaColumn;
class TSchemaParameter;

// How Append joins a piece to the text: nothing, a blank, ", " or " AND ".
MORV_ENUM(TSqlSeparator, sepNone, sepBlank, sepComma, sepAnd);

// A growing SQL text with the length of its current line. FirstAppend makes the next comma or AND
// a blank: the first item behind a keyword.
class TSqlText
{
public:
    TSqlText() = default;
    // A clause that starts with its keyword; its first item follows after a blank.
    explicit TSqlText(const QString &keyword)
        : Text(keyword), LineLength(int(keyword.size())), FirstAppend(true)
    {}

    QString Text;
    int LineLength = 0;
    bool FirstAppend = false;

    // An empty piece is ignored. Where the separator and the piece would take the line beyond 100
    // characters, a line break takes the separator's blank (a comma stays at the end of the line, AND
    // begins the next one).
    void Append(TSqlSeparator separator, const QString &piece);
};

class TSchemaViewSql
{
public:
    explicit TSchemaViewSql(TDataBase dataBase);
    virtual ~TSchemaViewSql();
    TSchemaViewSql(const TSchemaViewSql &) = delete;
    TSchemaViewSql &operator=(const TSchemaViewSql &) = delete;

    const TSchemaSql &Sql() const { return *FSchemaSql; }
    virtual QString ItemName(const TSchemaItem &item) const;
    // "p" and the column's field name, "p" and the parameter's name; empty for none. The data sets set
    // query parameters under these names.
    static QString ParameterName(const TSchemaColumn *column);
    static QString ParameterName(const TSchemaParameter *parameter);

private:
    std::unique_ptr<TSchemaSql> FSchemaSql;
};
