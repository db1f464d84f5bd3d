/*
 * Answers where an item sits by climbing its owner chain, and tells walks through linked watches
 * whether an item still exists. A watch links itself in on construction and out on destruction; a
 * dying item blanks those still linked.
 */
#include "schema/Schema.Item.h"

#include "schema/Schema.Visitor.h"

TSchemaItem::TSchemaItem(const QString &name, TSchemaItem *owner) : FName(name), FOwner(owner)
{}

TSchemaItem::~TSchemaItem()
{
    // Blanked watches may outlive the item; their destructors then return early instead of
    // reaching into freed memory.
    for (TSchemaItemWatch *watch = FWatches; watch; watch = watch->FNext)
        watch->FItem = nullptr;
}

void TSchemaItem::Accept(TSchemaVisitor &)
{}

void TSchemaItem::Trace(TSchemaVisitor &visitor)
{
    Accept(visitor);
}

QString TSchemaItem::Path() const
{
    QString path;
    const TSchemaItem *item = this;
    for (; item->FOwner; item = item->FOwner) {
        const QString key = item->FName.isEmpty() ? QString::number(item->FPos) : item->FName;
        path.prepend(QStringLiteral(".%1[%2]").arg(ClassItemName(item->ItemClass()), key));
    }
    return ClassItemName(item->ItemClass()) + path;
}

TSchemaObject *TSchemaItem::OwnsObject() const
{
    for (TSchemaItem *owner = FOwner; owner; owner = owner->FOwner) {
        if (TSchemaObject *object = owner->GetObject())
            return object;
    }
    return nullptr;
}

TSchemaItemWatch::TSchemaItemWatch(TSchemaItem &item) : FItem(&item), FNext(item.FWatches)
{
    item.FWatches = this;
}

TSchemaItemWatch::~TSchemaItemWatch()
{
    if (!FItem)
        return;
    // Watches may end in any order, so the link pointing here is searched; using link addresses
    // treats the head like the rest.
    for (TSchemaItemWatch **link = &FItem->FWatches; *link; link = &(*link)->FNext) {
        if (*link == this) {
            *link = FNext;
            break;
        }
    }
}

QString SchemaKey(const QString &name)
{
    QString key = name;
    for (QChar &c : key) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return key;
}
