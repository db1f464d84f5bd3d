#pragma once

#include "schema/Schema.ClassType.h"

#include <QString>

// The base of every schema item: name, owner, sort order and append position. Items are created only
// through their classes' Create functions, which add them to their owner's list; the list owns them,
// and Remove takes an item out of its list and frees it. Main thread only.

class TSchemaObject;
class TSchemaVisitor;
class TSchemaItemWatch;

class TSchemaItem
{
public:
    virtual ~TSchemaItem();
    TSchemaItem(const TSchemaItem &) = delete;
    TSchemaItem &operator=(const TSchemaItem &) = delete;

    // Changed only through the owning list's Rename.
    const QString &Name() const { return FName; }
    // nullptr for the schema.
    TSchemaItem *Owner() const { return FOwner; }
    // Sort key of foreign keys and indexes.
    int Order() const { return FOrder; }
    void SetOrder(int order) { FOrder = order; }
    // The list position at which the item was appended (-1 before); kept when earlier items go.
    int Pos() const { return FPos; }

    // The number Find(Index) of its list looks for: Pos; data rows and enumeration values answer their
    // Index.
    virtual int GetPos() const { return FPos; }
    virtual const TSchemaClass &ItemClass() const = 0;
    const TSchemaClass *OwnerClass() const { return ItemClass().OwnerClass(); }
    bool IsOwnerClass(const TSchemaClass &itemClass) const { return ItemClass().IsOwnerClass(itemClass); }
    // Takes the item out of its owner's list and frees it; the item is gone afterwards.
    virtual void Remove() = 0;
    // The item as a schema object; nullptr for items that are no objects.
    virtual TSchemaObject *GetObject() { return nullptr; }
    const TSchemaObject *GetObject() const { return const_cast<TSchemaItem *>(this)->GetObject(); }
    // Hands the item alone to the visitor.
    virtual void Accept(TSchemaVisitor &visitor);
    // Accept, then the item's children in a fixed order.
    virtual void Trace(TSchemaVisitor &visitor);

    // "Schema.Table[Customer].Field[Id]"; an unnamed item shows its Pos ("Record[0]").
    QString Path() const;
    // The nearest owner that is a schema object.
    TSchemaObject *OwnsObject() const;

protected:
    TSchemaItem(const QString &name, TSchemaItem *owner);

private:
    template <class>
    friend class TSchemaItemList;
    template <class>
    friend class TSchemaItems;
    friend class TSchemaItemWatch;

    QString FName;
    TSchemaItem *FOwner;
    int FOrder = 0;
    int FPos = -1;
    TSchemaItemWatch *FWatches = nullptr;
};

// Tells whether an item still exists: a visitor may remove the item whose subtree is being walked, and
// the walk must not go on into it then.
class TSchemaItemWatch
{
public:
    explicit TSchemaItemWatch(TSchemaItem &item);
    ~TSchemaItemWatch();
    TSchemaItemWatch(const TSchemaItemWatch &) = delete;
    TSchemaItemWatch &operator=(const TSchemaItemWatch &) = delete;

    bool Alive() const { return FItem != nullptr; }

private:
    friend class TSchemaItem;
    TSchemaItem *FItem;
    TSchemaItemWatch *FNext;
};

// The key of a name in a named list: ASCII letters upper-cased, everything else kept.
QString SchemaKey(const QString &name);
