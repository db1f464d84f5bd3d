/*
 * Builds a schema model out of named elements and then finishes it. The creation base registers
 * one function per item class, which creates an item under the latest owner of the fitting class.
 * TSchemaFactory picks that function by element name, tracks its place in the element tree and
 * gathers errors as text instead of stopping at the first. Its BuildSchema then resolves
 * references by name, completes and sorts the tables and adds the lookup tables, in that order.
 * TSchemaCreate uses the same functions for direct calls and can also expand or generate views.
 */
#include "schema/Schema.Factory.h"

#include "foundation/base/Exceptions.h"
#include "schema/Schema.AutoExpand.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Schema.Factory", text);
}
} // namespace

// TSchemaCreation

TSchemaCreation::TSchemaCreation() = default;
TSchemaCreation::~TSchemaCreation() = default;

// Wraps the creating function so that the new item is also entered as the latest of its class.
// This FCurrent is a map keyed by class, unlike the FCurrent of TSchemaFactory, which is a
// position in the element tree.
template <class T>
void TSchemaCreation::Register(std::function<T *(const QString &name)> create)
{
    RegisterClass(T::ClassType(), [this, create](const QString &name) -> TSchemaItem * {
        T *item = create(name);
        FCurrent.insert(&T::ClassType(), item);
        return item;
    });
}

// Owners are looked up when an item is created, not when its function is registered. A field
// therefore goes to the table created last, and an owner has to be created before its children.
void TSchemaCreation::RegisterAdders()
{
    Register<TSchema>([this](const QString &name) {
        // FNewSchema owns the schema until BuildSchema hands it out; FSchema is a plain pointer to
        // the same object.
        FNewSchema = TSchema::Create(name);
        FSchema = FNewSchema.get();
        return FSchema;
    });
    Register<TSchemaTable>([this](const QString &name) { return TSchemaTable::Create(name, FSchema); });
    Register<TSchemaField>(
        [this](const QString &name) { return TSchemaField::Create(name, Current<TSchemaTable>()); });
    Register<TSchemaForeign>(
        [this](const QString &name) { return TSchemaForeign::Create(name, Current<TSchemaTable>()); });
    Register<TSchemaIndex>(
        [this](const QString &name) { return TSchemaIndex::Create(name, Current<TSchemaTable>()); });
    Register<TSchemaIndexField>(
        [this](const QString &name) { return TSchemaIndexField::Create(name, Current<TSchemaIndex>()); });
    Register<TSchemaRecord>(
        [this](const QString &) { return TSchemaRecord::Create(Current<TSchemaTable>()); });
    Register<TSchemaExample>(
        [this](const QString &) { return TSchemaExample::Create(Current<TSchemaTable>()); });
    Register<TSchemaValue>([this](const QString &name) {
        // Both records and examples hold values, so the class of the row created last decides
        // which of the two current rows is the owner.
        TSchemaData *row = &LastDataRowClass() == &SchemaClass::Record
                               ? static_cast<TSchemaData *>(Current<TSchemaRecord>())
                               : Current<TSchemaExample>();
        return TSchemaValue::Create(name, row);
    });
    Register<TSchemaView>([this](const QString &name) { return TSchemaView::Create(name, FSchema); });
    Register<TSchemaColumn>(
        [this](const QString &name) { return TSchemaColumn::Create(name, Current<TSchemaView>()); });
    Register<TSchemaJoin>(
        [this](const QString &name) { return TSchemaJoin::Create(name, Current<TSchemaView>()); });
    Register<TSchemaParameter>(
        [this](const QString &name) { return TSchemaParameter::Create(name, Current<TSchemaView>()); });
    Register<TSchemaWhere>(
        [this](const QString &name) { return TSchemaWhere::Create(name, Current<TSchemaView>()); });
    Register<TSchemaGroup>(
        [this](const QString &name) { return TSchemaGroup::Create(name, Current<TSchemaView>()); });
    Register<TSchemaHaving>(
        [this](const QString &name) { return TSchemaHaving::Create(name, Current<TSchemaView>()); });
    Register<TSchemaOrder>(
        [this](const QString &name) { return TSchemaOrder::Create(name, Current<TSchemaView>()); });
    Register<TSchemaFieldClass>(
        [this](const QString &name) { return TSchemaFieldClass::Create(name, FSchema); });
    Register<TSchemaLookup>([this](const QString &name) { return TSchemaLookup::Create(name, FSchema); });
    Register<TSchemaEnum>(
        [this](const QString &name) { return TSchemaEnum::Create(name, Current<TSchemaLookup>()); });
    Register<TSchemaHelpObject>(
        [this](const QString &name) { return TSchemaHelpObject::Create(name, FSchema); });
    Register<TSchemaPropItem>([this](const QString &name) {
        // A property may belong to items of different classes, so its owner is the enclosing item
        // and not the latest item of one fixed class. Without an owner the ESchema raised here
        // ends up as an error text in CreateItem.
        TSchemaObject *owner = CurrentItem();
        if (!owner)
            throw ESchema(
                Tr("%1 \"%2\" hat keinen Besitzer").arg(IndefiniteCaption(SchemaClass::PropItem), name));
        // FGarbage owns the property items, so the pointer returned stays valid after this
        // function ends.
        FGarbage.push_back(TSchemaPropItem::Create(name, owner));
        return FGarbage.back().get();
    });
}

QString TSchemaCreation::AutoName(const QString &text)
{
    // The percent sign cannot occur in a name that keeps the naming convention, so PlainName can
    // find the original text again. With the counter at 26, "Name" becomes "Name%1A", and
    // PlainName turns that back into "Name".
    return text + QLatin1Char('%') + QString::number(FAutoName++, 16).toUpper();
}

QString TSchemaCreation::PlainName(const QString &text)
{
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    return percent < 0 ? text : text.left(percent);
}

// Sets the version on the schema in any case, but writes a seed row only if there is a header
// table; the first one found is used.
void TSchemaCreation::AutoHeader(const QString &version)
{
    FSchema->AppVersion = version;
    TSchemaTable *header = nullptr;
    for (TSchemaTable *table : FSchema->Tables()) {
        if (table->TableClass == tcHeader) {
            header = table;
            break;
        }
    }
    if (!header)
        return;
    TSchemaRecord *record = TSchemaRecord::Create(header);
    // A field the header table does not have is skipped, so the table may define any subset of the
    // names below.
    const auto enter = [&](TSchemaField *field, const QVariant &value) {
        if (!field)
            return;
        TSchemaValue *entry = TSchemaValue::Create(field->Name(), record);
        entry->Field = field;
        entry->Value = value;
    };
    const auto named = [&](const char *name) { return header->Fields().Find(QString::fromLatin1(name)); };
    // The first field gets 0 whatever its name is.
    enter(header->Fields().First(), 0);
    if (!FSchema->Name().isEmpty())
        enter(named("Signature"), FSchema->Name());
    enter(named("SchemaVersion"), FSchema->Version);
    if (!version.isEmpty())
        enter(named("AppVersion"), version);
    enter(named("InstallDate"), QDateTime::currentDateTime());
    // A header table without fields would otherwise be left with an empty record.
    if (record->Values().IsAbsent())
        record->Remove();
}

// TSchemaCreate

TSchemaCreate::TSchemaCreate()
{
    FAdders.reserve(30);
    // Called here and not in the base constructor, because it registers through this class's
    // RegisterClass, which is out of reach while the base is being constructed.
    RegisterAdders();
}

TSchemaCreate::~TSchemaCreate() = default;

void TSchemaCreate::RegisterClass(const TSchemaClass &itemClass, TSchemaAdder adder)
{
    FAdders.insert(&itemClass, std::move(adder));
}

TSchemaItem *TSchemaCreate::Add(const TSchemaClass &itemClass, const QString &name)
{
    // The class must have been registered: for an unknown one the lookup yields an empty function,
    // and calling that throws.
    return FAdders.value(&itemClass)(name);
}

// Treats a column marked SelectAll as standing for its whole table and adds columns for the
// table's remaining fields. In a view whose marked column is Id, from a table with Id and Name,
// the column Name is added and both end up marked. Columns without a field or with an aggregate
// are left alone.
void TSchemaCreate::ExpandViews()
{
    for (TSchemaView *view : Schema()->Views()) {
        // The loop adds columns to the list it reads, so it runs over a snapshot; columns added on
        // the way are not expanded again.
        for (TSchemaColumn *column : view->Columns().Snapshot()) {
            if (!column->Field() || !column->SelectAll || column->Aggregate != aggNone)
                continue;
            for (TSchemaField *field : column->Field()->Table()->Fields().Snapshot()) {
                // A column already bearing the field's name keeps its own field and is merely
                // marked.
                TSchemaColumn *expanded = view->Columns().Find(field->Name());
                if (!expanded) {
                    expanded = TSchemaColumn::Create(field->Name(), view);
                    expanded->SetField(field);
                }
                expanded->SelectAll = true;
            }
        }
    }
}

// Gives each table and lookup table without a view of its name an updatable view with all its
// fields. Lookup views can appear only once the lookup tables have been built.
void TSchemaCreate::BuildTableViews()
{
    const auto fill = [](TSchemaView *view, TSchemaTable *table) {
        view->SetUnique(table);
        view->Options = {voCanUpdate};
        for (TSchemaField *field : table->Fields().Snapshot()) {
            TSchemaColumn *column = TSchemaColumn::Create(field->Name(), view);
            column->SetField(field);
            column->SelectAll = true;
        }
    };
    for (TSchemaTable *table : Schema()->Tables().Snapshot()) {
        if (!table->IsLUT() && !Schema()->TableViews().Find(table->Name()))
            fill(TSchemaView::CreateTable(table, Schema()), table);
    }
    for (TSchemaTable *table : Schema()->LUTs().Snapshot()) {
        if (table->IsLUT() && !Schema()->LutViews().Find(table->Name()))
            fill(TSchemaView::CreateLookup(table, Schema()), table);
    }
}

// TSchemaFactory

TSchemaFactory::TSchemaFactory(std::unique_ptr<TSchemaVisitor> visitor)
    : FVisitor(std::move(visitor)),
      FReportScope([this](const QString &text, const QString &tag) { ReportEnum(text, tag); })
{
    // The report scope is in place by now, so unknown enumeration words reach ReportEnum, and a
    // second factory is refused while this one lives.
    FClassRegister.reserve(60);
    RegisterAdders();
}

TSchemaFactory::~TSchemaFactory() = default;

void TSchemaFactory::RegisterClass(const TSchemaClass &itemClass, TSchemaAdder adder)
{
    const TClassInfo info = itemClass.Info();
    // Each class is entered twice: its singular name creates an item, its plural name opens a list
    // and therefore has no creating function.
    FClassRegister.insert(info.Name, {&itemClass, std::move(adder), info.Unique, false});
    FClassRegister.insert(info.Plural, {&itemClass, nullptr, info.Unique, true});
}

TSchemaObject *TSchemaFactory::CurrentItem() const
{
    // The top of the path is the item that owns the open list. It stays the same while items are
    // added to that list, so several properties in a row get the same owner.
    if (FPath.empty() || !FPath.back().Item)
        return nullptr;
    return FPath.back().Item->GetObject();
}

void TSchemaFactory::AddError(const QString &text)
{
    // The heading is added with the first error, so ErrorText stays empty as long as nothing has
    // been reported.
    if (!FErrors)
        FErrors = QStringList{Tr("Fehler bei der Schema-Erzeugung")};
    FErrors->append(text);
}

QString TSchemaFactory::ErrorText() const
{
    return FErrors ? FErrors->join(QStringLiteral("\r\n")) : QString();
}

QString TSchemaFactory::ContextPath() const
{
    // Directly under the schema element no list encloses the element: the schema (or, before it
    // exists, its class) is the place named.
    const TSchemaItem *item = FPath.empty() ? FCurrent.Item : FPath.back().Item;
    return item ? item->Path() : ClassItemName(SchemaClass::Schema);
}

void TSchemaFactory::ReportEnum(const QString &text, const QString &tag)
{
    // The item created last is the one whose attributes are being read, so the word is reported
    // against it.
    const QString className = FLastItem ? ClassItemName(FLastItem->ItemClass()) : QString();
    const QString path = FLastItem ? FLastItem->Path() : ContextPath();
    AddError(Tr("Setzen von %1.%2 in %3:\r\n  Enum-String \"%4\" nicht vorhanden")
                 .arg(className, tag, path, text));
}

// Finds the place for an element by climbing from the current position until it fits. FCurrent is
// that position, FPath holds the positions around it and FStore those climbed over. If a field of
// table A was created last and another table follows, the field position does not fit; one step up
// lies the position of A in the list of tables, where the new table is created. Answers true when
// a list was opened or an item created.
bool TSchemaFactory::AddSchemaItem(const QString &className, const QString &itemName,
                                   const QString &parentName)
{
    const auto found = FClassRegister.constFind(className);
    if (found == FClassRegister.constEnd()) {
        if (itemName.isEmpty())
            AddError(Tr("Das Element \"%1\" bei %2 ist nicht definiert").arg(className, ContextPath()));
        else
            AddError(Tr("Das Element \"%1\" mit dem Name \"%2\" bei %3 ist nicht definiert")
                         .arg(className, itemName, ContextPath()));
        return false;
    }
    const TClassRegisterItem &entry = found.value();
    // Only lists use the parent. An unknown parent name gives a null class, which matches no
    // position, so the list is refused.
    const TSchemaClass *parentClass = FClassRegister.value(parentName).ItemClass;

    const auto fits = [&] {
        // A list needs a position whose class may own it and is also the parent named. Without the
        // second test, climbing could attach it to an outer item that may own such a list too. An
        // item needs an open list of its own class, or a sibling in it.
        if (entry.IsList)
            return entry.ItemClass->IsOwnerClass(*FCurrent.ItemClass) && FCurrent.ItemClass == parentClass;
        return FCurrent.ItemClass == entry.ItemClass;
    };
    FStore.clear();
    while (!fits() && !FPath.empty()) {
        FStore.push_back(FCurrent);
        FCurrent = FPath.back();
        FPath.pop_back();
    }
    if (fits()) {
        FStore.clear();
        if (!entry.IsList)
            return CreateItem(entry, itemName);
        // Opening a list changes only the class of the position; its item remains the owner until
        // the first child is created.
        FPath.push_back(FCurrent);
        FCurrent.ItemClass = entry.ItemClass;
        return true;
    }
    // Nothing fitted, so the climb is undone step by step. The errors below then name the place
    // where the element stood, and the elements after it are placed as if it had not come.
    while (!FStore.empty()) {
        FPath.push_back(FCurrent);
        FCurrent = FStore.back();
        FStore.pop_back();
    }
    const QString caption = IndefiniteCaption(*entry.ItemClass);
    if (entry.IsList)
        AddError(Tr("%1 wird in %2 nicht erwartet").arg(caption, ContextPath()));
    else
        AddError(Tr("%1 \"%2\" wird in %3 nicht erwartet").arg(caption, itemName, ContextPath()));
    return false;
}

bool TSchemaFactory::CreateItem(const TClassRegisterItem &entry, QString name)
{
    const TSchemaClass &itemClass = *entry.ItemClass;
    const bool isSchema = &itemClass == &SchemaClass::Schema;
    // An item that needs a name is refused without one. The schema is the exception: it is
    // reported but still created, because all other items hang below it. A name that breaks the
    // convention is reported too, yet the item is kept.
    if ((entry.Unique == uniYes || entry.Unique == uniStrict) && name.isEmpty()) {
        if (!isSchema) {
            AddError(Tr("%1 von %2.%3 hat keinen Namen")
                         .arg(IndefiniteCaption(itemClass), ContextPath(), ClassItemPlural(itemClass)));
            return false;
        }
        AddError(Tr("Das Schema hat keinen Namen"));
    } else if (entry.Unique == uniStrict && !KeepsNamingConvention(name, &itemClass == &SchemaClass::Enum)) {
        if (isSchema)
            AddError(Tr("Der Name vom Schema verletzt mit \"%1\" Namens Konventionen").arg(name));
        else
            AddError(Tr("%1 von %2.%3 verletzt mit \"%4\" Namens Konventionen")
                         .arg(DefiniteCaption(itemClass), ContextPath(), ClassItemPlural(itemClass), name));
    }
    // The resolver later recognises this prefix and gives foreign keys and indexes a name made
    // from their fields.
    if (entry.Unique == uniAuto && name.isEmpty())
        name = QStringLiteral("AUTONAME_") + QString::number(FAutoName++);

    bool created = false;
    try {
        // Only list entries lack an adder, and AddSchemaItem does not pass those on to this
        // method.
        TSchemaItem *item = entry.Adder(name);
        created = true;
        FCurrent.Item = item;
        // Set before the visitor runs, because decoding an attribute may call ReportEnum, which
        // names this item.
        FLastItem = item;
        item->Accept(*FVisitor);
    } catch (const EListError &error) {
        AddError(
            Tr("Anfügen von \"%1\" als %2:\r\n  %3").arg(name, ClassItemName(itemClass), error.message()));
        return false;
    } catch (const ESchema &error) {
        AddError(error.message());
        return false;
    } catch (const std::exception &error) {
        // Raised while the visitor read the attributes: the item stands.
        AddError(ExceptionMessage(error));
    }
    return created;
}

// Runs the caller's reader, which is expected to feed elements through AddSchemaItem, and then
// finishes the model. Answers nullptr if no schema element was created. Errors do not prevent a
// result, so the caller has to look at ErrorText as well.
std::unique_ptr<TSchema> TSchemaFactory::BuildSchema(const TReadSchema &readSchema)
{
    readSchema();
    // The stored positions hold plain pointers to items, and the resolver may remove some of
    // these.
    FPath.clear();
    FStore.clear();
    if (!FNewSchema)
        return nullptr;
    TSchema *schema = FNewSchema.get();
    // References have to be resolved first, since until then they only carry names. The lookup
    // tables come last because they are built from the lookups that survive and the fields that
    // point to them.
    TSchemaNameResolver resolver(schema, this);
    schema->Trace(resolver);
    TSchemaCompletion completion;
    schema->Trace(completion);
    for (TSchemaTable *table : schema->Tables())
        completion.Sort(table);
    TSchemaLutFactory(schema).BuildLUTs();
    // Ownership passes to the caller and FNewSchema is left empty.
    return std::move(FNewSchema);
}

// Name resolution

QString SchemaClassPath(const TSchemaClass &itemClass)
{
    // Climbs the owner classes and writes [*] for each level between the schema and the list. For
    // a field class owned by Table, itself owned by Schema, the result is
    // "Schema.Table[*].Fields", given those captions.
    QString path = QLatin1Char('.') + ClassItemPlural(itemClass);
    const TSchemaClass *owner = itemClass.OwnerClass();
    for (; owner && owner->OwnerClass(); owner = owner->OwnerClass())
        path.prepend(QStringLiteral(".%1[*]").arg(ClassItemName(*owner)));
    return (owner ? ClassItemName(*owner) : QString()) + path;
}

bool KeepsNamingConvention(const QString &name, bool digitFirst)
{
    // Accepts 2 to 32 characters out of ASCII letters, digits and underscore, beginning with a
    // letter. With digitFirst the first may also be a digit or underscore: "Id" passes, "A" is too
    // short, and "3Phase" passes only with digitFirst.
    if (name.size() < 2 || name.size() > 32)
        return false;
    const auto letter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    const auto digitOrBar = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    };
    if (!letter(name[0]) && !(digitFirst && digitOrBar(name[0])))
        return false;
    for (const QChar c : name) {
        if (!letter(c) && !digitOrBar(c))
            return false;
    }
    return true;
}

TSchemaNameResolver::TSchemaNameResolver(TSchema *schema, TSchemaFactory *factory)
    : FSchema(schema), FFactory(factory)
{
    // Classes, help objects and properties have no visit method here, and the lookup tables are
    // built only after this walk.
    Options = {NoVisitLUTs, NoVisitClasses, NoVisitObjects, NoVisitProps};
}

void TSchemaNameResolver::Report(const TSchemaItem &item, const QString &property, const QString &text)
{
    // The text is appended after the markers are filled, so percent signs in it are not taken for
    // markers.
    FFactory->AddError(
        Tr("Setzen von %1.%2 in %3:\r\n").arg(ClassItemName(item.ItemClass()), property, item.Path()) + text);
}

void TSchemaNameResolver::ReportMissing(const TSchemaItem &item, const QString &property,
                                        const TSchemaClass &referenced, const QString &name,
                                        const QString &place)
{
    Report(item, property,
           Tr("  %1 \"%2\" kommt in %3 nicht vor").arg(DefiniteCaption(referenced), name, place));
}

// The reference is an item that lends only its name; the real field is searched across the whole
// schema by that name without its % suffix. A missing reference is an error only if required, but
// a name that is not found is reported in either case.
TSchemaField *TSchemaNameResolver::GlobalField(const TSchemaItem &item, const QString &property,
                                               const TSchemaItem *reference, bool required)
{
    if (!reference) {
        if (required)
            Report(item, property, Tr("  %1 hat keinen Namen").arg(DefiniteCaption(SchemaClass::Field)));
        return nullptr;
    }
    const QString name = TSchemaCreation::PlainName(reference->Name());
    TSchemaField *field = FSchema->FindField(name);
    if (!field)
        ReportMissing(item, property, SchemaClass::Field, name, SchemaClassPath(SchemaClass::Field));
    return field;
}

// Finds a field by name for an item belonging to a table. An empty name and an unknown one are
// reported differently, and both answer nullptr.
TSchemaField *TSchemaNameResolver::LocalField(const TSchemaItem &item, const TSchemaTable *table,
                                              const QString &property, const QString &name)
{
    if (name.isEmpty()) {
        Report(item, property, Tr("  %1 hat keinen Namen").arg(DefiniteCaption(SchemaClass::Field)));
        return nullptr;
    }
    const QString plain = TSchemaCreation::PlainName(name);
    // A field of the own table may also be named as "Table.Field".
    TSchemaField *field =
        plain.contains(QLatin1Char('.')) ? FSchema->FindField(plain) : table->Fields().Find(plain);
    if (!field)
        ReportMissing(item, property, SchemaClass::Field, plain,
                      table->Path() + QLatin1Char('.') + ClassItemPlural(SchemaClass::Field));
    return field;
}

namespace {
// The item of list whose name is the plain name of reference; reports a name that is not there.
template <class L>
typename L::TItem *Lookup(TSchemaListRef<L> list, const TSchemaItem *reference, bool &missing, QString &name)
{
    // A null result has two meanings, and missing tells them apart: false for no reference at all,
    // true for a name not found. It is reset on each call, so callers can reuse the variable.
    missing = false;
    if (!reference)
        return nullptr;
    name = TSchemaCreation::PlainName(reference->Name());
    typename L::TItem *item = list.Find(name);
    missing = !item;
    return item;
}
} // namespace

void TSchemaNameResolver::Visit(TSchemaField &field)
{
    bool missing = false;
    QString name;
    TSchemaFieldClass *fieldClass = Lookup(FSchema->Classes(), field.FieldClass(), missing, name);
    if (missing)
        ReportMissing(field, QStringLiteral("Class"), SchemaClass::FieldClass, name,
                      SchemaClassPath(SchemaClass::FieldClass));
    // Set even when null, so that the field does not keep the unresolved reference. The field
    // itself stays.
    field.SetFieldClass(fieldClass);
    TSchemaLookup *lookup = Lookup(FSchema->Lookups(), field.Lookup(), missing, name);
    if (missing)
        ReportMissing(field, QStringLiteral("Lookup"), SchemaClass::Lookup, name,
                      SchemaClassPath(SchemaClass::Lookup));
    field.SetLookup(lookup);
}

void TSchemaNameResolver::Visit(TSchemaForeign &foreign)
{
    // Both ends are looked up before either is judged, so two wrong names give two errors. A
    // foreign key lacking one end is removed.
    TSchemaField *field = LocalField(foreign, foreign.Table(), QStringLiteral("Field"),
                                     foreign.Field ? foreign.Field->Name() : QString());
    TSchemaField *target = GlobalField(foreign, QStringLiteral("Target"), foreign.Target, true);
    if (!field || !target) {
        foreign.Remove();
        return;
    }
    foreign.Field = field;
    foreign.Target = target;
    // An automatic name becomes table plus field: field Customer in table Order gives
    // OrderCustomer.
    if (foreign.Name().startsWith(QLatin1String("AUTONAME_")))
        foreign.Table()->Foreigns().List()->Rename(&foreign, foreign.Table()->Name() + field->Name());
    field->SetForeign(&foreign);
}

void TSchemaNameResolver::Visit(TSchemaIndex &index)
{
    // An index without fields has nothing to cover and is removed; the naming below also relies on
    // a first field being there.
    if (index.IndexFields().IsAbsent()) {
        index.Remove();
        return;
    }
    if (index.Name().startsWith(QLatin1String("AUTONAME_")))
        index.Table()->Indices().List()->Rename(&index, index.IndexFields().At(0)->Name());
}

void TSchemaNameResolver::Visit(TSchemaIndexField &indexField)
{
    // Without an explicit field reference, the index field's own name is the name of the field.
    const QString name = indexField.Field ? indexField.Field->Name() : indexField.Name();
    TSchemaField *field =
        LocalField(indexField, indexField.Index()->Table(), ClassItemName(SchemaClass::Field), name);
    if (!field) {
        indexField.Remove();
        return;
    }
    indexField.Field = field;
}

void TSchemaNameResolver::Visit(TSchemaRecord &record)
{
    // A record without values would lead to an INSERT with empty lists.
    if (record.Values().IsAbsent())
        record.Remove();
}

void TSchemaNameResolver::Visit(TSchemaExample &example)
{
    if (example.Values().IsAbsent())
        example.Remove();
}

void TSchemaNameResolver::Visit(TSchemaValue &value)
{
    // As with index fields, the value's own name stands in for a missing field reference.
    const QString name = value.Field ? value.Field->Name() : value.Name();
    TSchemaField *field = LocalField(value, value.Data()->Table(), ClassItemName(SchemaClass::Field), name);
    if (!field) {
        value.Remove();
        return;
    }
    value.Field = field;
}

void TSchemaNameResolver::Visit(TSchemaView &view)
{
    bool missing = false;
    QString name;
    // The unique table is optional. A wrong name is reported and leaves the view without one, but
    // the view stays.
    TSchemaTable *table = Lookup(FSchema->Tables(), view.Unique(), missing, name);
    if (missing)
        ReportMissing(view, QStringLiteral("Unique"), SchemaClass::Table, name,
                      SchemaClassPath(SchemaClass::Table));
    view.SetUnique(table);
}

void TSchemaNameResolver::Visit(TSchemaColumn &column)
{
    bool missing = false;
    QString name;
    TSchemaFieldClass *columnClass = Lookup(FSchema->Classes(), column.ColumnClass, missing, name);
    if (missing)
        ReportMissing(column, QStringLiteral("Class"), SchemaClass::FieldClass, name,
                      SchemaClassPath(SchemaClass::FieldClass));
    column.ColumnClass = columnClass;
    // A column that is neither calculated nor given a function other than a cast has nothing but
    // its field to show, so it is removed without one. Other columns may do without a field and
    // stay even if the one named is unknown.
    const bool plain = !column.Calculated && (column.Function_ == functNone || column.Function_ == functCast);
    TSchemaField *field = GlobalField(column, QStringLiteral("Field"), column.Field(), plain);
    if (!field && plain) {
        column.Remove();
        return;
    }
    column.SetField(field);
}

void TSchemaNameResolver::Visit(TSchemaJoin &join)
{
    // Both sides are resolved first, so that errors in either are reported before the join is
    // dropped.
    TSchemaField *left = GlobalField(join, QStringLiteral("Left"), join.LeftField, true);
    TSchemaField *right = GlobalField(join, QStringLiteral("Right"), join.RightField, true);
    if (!left || !right) {
        join.Remove();
        return;
    }
    join.LeftField = left;
    join.RightField = right;
}

// Resolves field and parameter and answers false only when the field is missing, upon which the
// caller removes the condition. The parameter is handled before that test, so its error is
// reported too.
bool TSchemaNameResolver::ResolveCondition(TSchemaCondition &condition)
{
    TSchemaField *field = GlobalField(condition, QStringLiteral("Field"), condition.Field, true);
    bool missing = false;
    QString name;
    TSchemaParameter *parameter = Lookup(condition.View()->Parameters(), condition.Parameter, missing, name);
    if (missing)
        ReportMissing(condition, QStringLiteral("Parameter"), SchemaClass::Parameter, name,
                      condition.View()->Path() + QLatin1Char('.') + ClassItemPlural(SchemaClass::Parameter));
    condition.Parameter = parameter;
    if (!field)
        return false;
    condition.Field = field;
    // A parameter with a declared type keeps it. Otherwise the condition supplies one: coGE on an
    // ftInteger field makes the parameter ftInteger, coAND and coOR make it ftBoolean, and coIN
    // leaves it unknown. Once a type is set, later conditions using the same parameter do not
    // change it.
    if (parameter && parameter->DataType == ftUnknown) {
        switch (condition.Compare) {
        case coEQ:
        case coLT:
        case coGT:
        case coLE:
        case coGE:
            parameter->DataType = field->FieldType;
            break;
        case coAND:
        case coOR:
            parameter->DataType = ftBoolean;
            break;
        case coIN:
            break;
        }
    }
    return true;
}

void TSchemaNameResolver::Visit(TSchemaWhere &where)
{
    if (!ResolveCondition(where))
        where.Remove();
}

void TSchemaNameResolver::Visit(TSchemaHaving &having)
{
    if (!ResolveCondition(having))
        having.Remove();
}

void TSchemaNameResolver::Visit(TSchemaGroup &group)
{
    // The unresolved reference is overwritten even by null, and the group is then removed, since
    // it has nothing to group by.
    group.Field = GlobalField(group, QStringLiteral("Field"), group.Field, true);
    if (!group.Field)
        group.Remove();
}

void TSchemaNameResolver::Visit(TSchemaOrder &order)
{
    order.Field = GlobalField(order, QStringLiteral("Field"), order.Field, true);
    if (!order.Field)
        order.Remove();
}

void TSchemaNameResolver::Visit(TSchemaLookup &lookup)
{
    // A lookup without values is dropped, so BuildLUTs makes no table for it.
    if (!lookup.Enums().IsAbsent())
        return;
    // The fields that name the lookup must not keep a reference to it once it is gone.
    for (TSchemaTable *table : FSchema->Tables()) {
        for (TSchemaField *field : table->Fields()) {
            if (field->Lookup() == &lookup)
                field->SetLookup(nullptr);
        }
    }
    lookup.Remove();
}

// Lookup tables

void TSchemaLutFactory::BuildLUTs()
{
    // Each lookup becomes a table with the fields Id and Name, one record per value, and a foreign
    // key from each field that uses the lookup. This needs resolved references, because fields are
    // matched to the lookup by pointer.
    for (TSchemaLookup *lookup : FSchema->Lookups()) {
        TSchemaTable *lut = TSchemaTable::CreateLUT(lookup->Name(), FSchema, lookup);
        TSchemaField *id = TSchemaField::Create(QStringLiteral("Id"), lut);
        id->FieldType = ftInteger;
        id->NotNull = true;
        id->SetFieldClass(FSchema->FindClass(sfcPrimary));
        TSchemaIndex *index = TSchemaIndex::Create(QStringLiteral("Id"), lut);
        index->Options = {ixPrimary, ixUnique};
        index->Auto = true;
        // The index field is linked to its field directly, because the resolver has already run
        // and will not do it.
        TSchemaIndexField::Create(QStringLiteral("Id"), index)->Field = id;
        TSchemaField *name = TSchemaField::Create(QStringLiteral("Name"), lut);
        name->SetFieldClass(FSchema->FindClass(sfcLabel));
        name->FieldType = ftString;
        name->FieldSize = 30;
        name->NotNull = true;

        for (const TSchemaEnum *value : lookup->Enums()) {
            TSchemaRecord *record = TSchemaRecord::Create(lut);
            // The value's index serves both as the record's index and as its Id, so the number in
            // a referring field identifies the row.
            record->SetIndex(value->Index);
            // First and last are Id and Name, the only two fields, and the type decides what each
            // gets. A value Open with index 2 gives the row 2 and "Open", or 2 and its caption if
            // the lookup has Alias set.
            for (TSchemaField *field : {lut->Fields().First(), lut->Fields().Last()}) {
                TSchemaValue *entry = TSchemaValue::Create(field->Name(), record);
                entry->Field = field;
                if (field->FieldType == ftInteger)
                    entry->Value = value->Index;
                else if (field->FieldType == ftString)
                    entry->Value = lookup->Alias ? value->Caption() : value->Name();
            }
        }

        for (TSchemaTable *table : FSchema->Tables()) {
            for (TSchemaField *field : table->Fields()) {
                if (field->Lookup() != lookup)
                    continue;
                TSchemaForeign *foreign = TSchemaForeign::Create(table->Name() + lut->Name(), table);
                foreign->Field = field;
                foreign->Target = lut->Fields().First();
                // A field that must not be null cannot be cleared when its lookup row is deleted,
                // so the referring row goes too; a nullable field is set to null instead.
                foreign->Delete = field->NotNull ? faCascade : faSetNull;
                foreign->Auto = true;
                field->SetForeign(foreign);
            }
        }
    }
}
