#pragma once

#include "schema/Schema.Item.h"

#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// Schema objects: items with display texts, free named properties and a delegate whose texts they show
// when they have none of their own.

class TSchema;

// The free properties of an object, in the order they were first written; names compare exactly.
using TSchemaProps = std::vector<std::pair<QString, QVariant>>;

class TSchemaObject : public TSchemaItem
{
public:
    ~TSchemaObject() override;

    // The schema the object belongs to; the schema's own is itself.
    TSchema *Schema() const { return FSchema; }

    // Reading applies the delegation rules of the schema's AutoTitle.
    QString Caption() const;
    QString Plural() const;
    QString Hint() const;
    QString Note() const;
    QString Help() const;
    TGender Gender() const;
    QString Entity() const { return GetEntity(); }
    virtual QString GetEntity() const;

    void SetCaption(const QString &text) { FCaption = text; }
    void SetPlural(const QString &text) { FPlural = text; }
    void SetHint(const QString &text) { FHint = text; }
    void SetNote(const QString &text) { FNote = text; }
    void SetHelp(const QString &text) { FHelp = text; }
    void SetGender(TGender gender) { FGender = gender; }
    void SetEntity(const QString &text) { FEntity = text; }
    // The own texts, without delegation.
    const QString &OwnCaption() const { return FCaption; }
    const QString &OwnPlural() const { return FPlural; }
    const QString &OwnHint() const { return FHint; }
    const QString &OwnNote() const { return FNote; }
    const QString &OwnHelp() const { return FHelp; }
    const QString &OwnEntity() const { return FEntity; }
    TGender OwnGender() const { return FGender; }

    // Never delegated.
    QString Remark;

    // Null for an absent name.
    QVariant Property(const QString &name) const;
    // Adds or replaces.
    void SetProperty(const QString &name, const QVariant &value);
    // nullptr while the object has no properties.
    const TSchemaProps *Properties() const { return FProps.get(); }

    TSchemaObject *Delegate() const { return FDelegate; }
    // A nil delegate leaves the delegate unchanged.
    void SetDelegate(TSchemaObject *delegate);

    TSchemaObject *GetObject() override { return this; }

protected:
    TSchemaObject(const QString &name, TSchemaItem *owner);
    // Replaces the delegate when it is the reference old (a reference set to another item or to none).
    void ReplaceDelegate(const TSchemaObject *old, TSchemaObject *delegate);
    void ClearProperties() { FProps.reset(); }
    // Hands every property to the visitor as a property item and takes back what it changed or removed.
    void TraceProperties(TSchemaVisitor &visitor);

private:
    friend class TSchema;
    bool Delegates() const;

    TSchema *FSchema;
    TSchemaObject *FDelegate = nullptr;
    QString FCaption;
    QString FPlural;
    QString FHint;
    QString FNote;
    QString FHelp;
    QString FEntity;
    TGender FGender = genNEU;
    std::unique_ptr<TSchemaProps> FProps;
};

// One property of an object, handed to visitors (and made by readers). Belongs to no list of the model:
// its owner is the object, and Remove only marks it.
class TSchemaPropItem : public TSchemaItem
{
public:
    static const TSchemaClass &ClassType() { return SchemaClass::PropItem; }
    // Owned by the caller.
    static std::unique_ptr<TSchemaPropItem> Create(const QString &name, TSchemaObject *object);

    const TSchemaClass &ItemClass() const override { return ClassType(); }
    TSchemaObject *SchemaObject() const { return FObject; }
    QVariant Value;
    bool Removed() const { return FRemoved; }
    void Remove() override { FRemoved = true; }
    void Accept(TSchemaVisitor &visitor) override;

private:
    TSchemaPropItem(const QString &name, TSchemaObject *object);
    TSchemaObject *FObject;
    bool FRemoved = false;
};
