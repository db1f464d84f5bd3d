/*
 * Joins SQL pieces into wrapped text and spells the names that SELECT generators need. TSqlText
 * keeps the length of the current line; TSchemaViewSql asks the dialect generator it owns for item
 * names.
 */
#include "schema/Schema.ViewSql.h"

#include "schema/Schema.ViewItems.h"

namespace {

constexpr int MaxLineLength = 100;
const QString LineBreak = QStringLiteral("\r\n");

QString SeparatorText(TSqlSeparator separator)
{
    switch (separator) {
    case sepBlank:
        return QStringLiteral(" ");
    case sepComma:
        return QStringLiteral(", ");
    case sepAnd:
        return QStringLiteral(" AND ");
    case sepNone:
        break;
    }
    return {};
}

} // namespace

void TSqlText::Append(TSqlSeparator separator, const QString &piece)
{
    if (piece.isEmpty())
        return;
    if (Text.isEmpty()) {
        Text = piece;
        LineLength = int(piece.size());
        return;
    }
    // After the keyword "SELECT", appending a and then b by comma gives "SELECT a, b"; a blank or
    // no separator leaves the flag set.
    if (FirstAppend && (separator == sepComma || separator == sepAnd)) {
        separator = sepBlank;
        FirstAppend = false;
    }
    const QString separatorText = SeparatorText(separator);
    // With 95 characters on the line, a comma separator and a 3-character piece make 100 and stay;
    // 4 characters make 101 and wrap. sepNone never wraps.
    if (separator != sepNone && LineLength + separatorText.size() + piece.size() > MaxLineLength) {
        switch (separator) {
        case sepComma:
            Text += u',' + LineBreak + piece;
            LineLength = int(piece.size());
            break;
        case sepAnd:
            Text += LineBreak + QStringLiteral("AND ") + piece;
            // The 4 counts "AND ", which opens the new line.
            LineLength = int(piece.size()) + 4;
            break;
        default:
            Text += LineBreak + piece;
            LineLength = int(piece.size());
            break;
        }
        return;
    }
    Text += separatorText + piece;
    LineLength += int(separatorText.size() + piece.size());
}

TSchemaViewSql::TSchemaViewSql(TDataBase dataBase) : FSchemaSql(TSchemaSql::CreateScriptGenerator(dataBase))
{}

TSchemaViewSql::~TSchemaViewSql() = default;

QString TSchemaViewSql::ItemName(const TSchemaItem &item) const
{
    return FSchemaSql->ItemName(item);
}

QString TSchemaViewSql::ParameterName(const TSchemaColumn *column)
{
    return column ? QStringLiteral("p") + column->FieldName() : QString();
}

QString TSchemaViewSql::ParameterName(const TSchemaParameter *parameter)
{
    return parameter ? QStringLiteral("p") + parameter->Name() : QString();
}
