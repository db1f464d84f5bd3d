/*
 * Holds the lists' non-template helpers: the duplicate-name exception and the checked comparison
 * that sorting uses.
 */
#include "schema/Schema.Lists.h"

#include <QCoreApplication>

#include <limits>

void SchemaListDetail::RaiseDuplicate(const TSchemaItem &item, const TSchemaItem *owner)
{
    throw ESchema(QCoreApplication::translate("Schema.Lists", "%1 \"%2\" ist in %3.%4 schon vorhanden")
                      .arg(DefiniteCaption(item.ItemClass()), item.Name(), owner ? owner->Path() : QString(),
                           ClassItemPlural(item.ItemClass())));
}

int SchemaListDetail::CompareOrder(int a, int b)
{
    // Widened before subtracting: 2147483647 against -1 gives 2147483648, which exceeds int and
    // throws instead of overflowing.
    const long long difference = static_cast<long long>(a) - b;
    if (difference < std::numeric_limits<int>::min() || difference > std::numeric_limits<int>::max())
        throw EIntOverflow();
    return int(difference);
}
