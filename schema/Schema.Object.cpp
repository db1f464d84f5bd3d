/*
 * Resolves the display texts of schema objects and keeps their free named properties. A text
 * getter tries the object's own text first, then its delegate unless the schema's AutoTitle is
 * atNone; captions, plurals and hints can end in a name or caption under atAll. The delegate
 * answers through the same getters, so a request runs along the chain of delegates. Properties sit
 * in a list made on the first write, and visitors get them as items whose changes are written back
 * after the last visit.
 */
#include "schema/Schema.Object.h"

#include "schema/Schema.Lists.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

#include <QCoreApplication>

#include <algorithm>

// The schema is taken over from the owner's object, so the owner must already know its schema.
// Without an owner it stays null until the TSchema constructor points it at itself.
TSchemaObject::TSchemaObject(const QString &name, TSchemaItem *owner)
    : TSchemaItem(name, owner), FSchema(owner ? owner->GetObject()->Schema() : nullptr)
{}

TSchemaObject::~TSchemaObject() = default;

bool TSchemaObject::Delegates() const
{
    return FDelegate && FSchema->AutoTitle != atNone;
}

QString TSchemaObject::Caption() const
{
    QString caption = FCaption;
    if (caption.isEmpty() && Delegates())
        caption = FDelegate->Caption();
    // With a delegate in the same schema this step is rarely reached: under atAll the delegate has
    // already answered with its own name.
    if (caption.isEmpty() && FSchema->AutoTitle == atAll)
        caption = Name();
    return caption;
}

TGender TSchemaObject::Gender() const
{
    // The gender follows the caption.
    if (FCaption.isEmpty() && Delegates())
        return FDelegate->Gender();
    return FGender;
}

QString TSchemaObject::Plural() const
{
    QString plural = FPlural;
    if (plural.isEmpty() && Delegates())
        plural = FDelegate->Plural();
    // Falls back to the resolved caption, not straight to the name, so a delegated caption also
    // serves as plural.
    if (plural.isEmpty() && FSchema->AutoTitle == atAll)
        plural = Caption();
    return plural;
}

QString TSchemaObject::Hint() const
{
    QString hint = FHint;
    if (hint.isEmpty() && Delegates()) {
        hint = FDelegate->Hint();
        if (hint.isEmpty()) {
            const TSchemaObject *owner = OwnsObject();
            const QString ownerCaption = owner ? owner->Caption() : QString();
            // Caption "Name" under an owner captioned "Kunde" gives "Name vom Kunde"; a feminine
            // owner gets "von". Both texts go into one arg() call, so a "%2" inside a caption is
            // not taken for a placeholder.
            if (owner && owner->Gender() == genFEM)
                hint = QCoreApplication::translate("Schema.Object", "%1 von %2").arg(Caption(), ownerCaption);
            else
                hint = QCoreApplication::translate("Schema.Object", "%1 vom %2").arg(Caption(), ownerCaption);
        }
    }
    if (hint.isEmpty() && FSchema->AutoTitle == atAll)
        hint = Caption();
    return hint;
}

QString TSchemaObject::Note() const
{
    if (FNote.isEmpty() && Delegates())
        return FDelegate->Note();
    return FNote;
}

QString TSchemaObject::Help() const
{
    if (FHelp.isEmpty() && Delegates())
        return FDelegate->Help();
    return FHelp;
}

QString TSchemaObject::GetEntity() const
{
    if (FEntity.isEmpty() && Delegates())
        return FDelegate->Entity();
    return FEntity;
}

QVariant TSchemaObject::Property(const QString &name) const
{
    if (FProps) {
        for (const auto &[key, value] : *FProps) {
            if (key == name)
                return value;
        }
    }
    return QVariant();
}

void TSchemaObject::SetProperty(const QString &name, const QVariant &value)
{
    if (!FProps)
        FProps = std::make_unique<TSchemaProps>();
    // Replacing in place keeps names unique and the property at its old position. A null value is
    // stored like any other and does not remove the entry.
    for (auto &[key, stored] : *FProps) {
        if (key == name) {
            stored = value;
            return;
        }
    }
    FProps->emplace_back(name, value);
}

void TSchemaObject::SetDelegate(TSchemaObject *delegate)
{
    if (delegate)
        FDelegate = delegate;
}

// A non-null delegate is taken whatever the current one is; old matters only when the reference is
// cleared.
void TSchemaObject::ReplaceDelegate(const TSchemaObject *old, TSchemaObject *delegate)
{
    // A reference that is cleared must not leave its old target behind as delegate: placeholders of a
    // reader are freed once the build is done.
    if (delegate)
        FDelegate = delegate;
    else if (FDelegate == old)
        FDelegate = nullptr;
}

void TSchemaObject::TraceProperties(TSchemaVisitor &visitor)
{
    if (visitor.Has(NoVisitProps) || !FProps)
        return;
    TSchemaItems<TSchemaPropItem> items(this);
    // The visits run over a copy, because a visitor that sets a property on this object could make
    // the vector reallocate under the loop.
    const TSchemaProps pairs = *FProps;
    for (const auto &[name, value] : pairs) {
        std::unique_ptr<TSchemaPropItem> item = TSchemaPropItem::Create(name, this);
        item->Value = value;
        items.Add(item.get());
        item.release()->Accept(visitor);
    }
    // Written back only after all visits, so until then Property() still returns the previous
    // values. Only names that were handed out are touched here.
    for (int i = 0; i < items.Count(); ++i) {
        const TSchemaPropItem *item = items.At(i);
        if (item->Removed()) {
            std::erase_if(*FProps, [item](const auto &pair) { return pair.first == item->Name(); });
        } else {
            SetProperty(item->Name(), item->Value);
        }
    }
    // Restores the rule that Properties() is nullptr when there are none.
    if (FProps->empty())
        FProps.reset();
}

TSchemaPropItem::TSchemaPropItem(const QString &name, TSchemaObject *object)
    : TSchemaItem(name, object), FObject(object)
{}

std::unique_ptr<TSchemaPropItem> TSchemaPropItem::Create(const QString &name, TSchemaObject *object)
{
    return std::unique_ptr<TSchemaPropItem>(new TSchemaPropItem(name, object));
}

void TSchemaPropItem::Accept(TSchemaVisitor &visitor)
{
    NotePropertyOwnerClass(FObject->ItemClass());
    visitor.Visit(*this);
}
