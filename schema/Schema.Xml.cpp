/*
 * Moves schema items to and from XML elements through one handler, always driven by a trace of the
 * schema. For writing, each Visit calls Open, which closes finished elements and opens the item's
 * own, and then enters the attributes; WriteXmlDoc closes what is left. For a language file, each
 * visited item is looked up with OpenShort and its display texts are replaced when the element is
 * there. Both directions need owners to be visited before their items, and a language file must
 * also follow the order of the trace.
 */
#include "schema/Schema.Xml.h"

#include "schema/Schema.EnumStrings.h"

// Every setter runs, attribute or not, so an element that holds just a Caption also resets Plural,
// Hint, Note and Help. Remark is not among these texts; the schema builder reads it separately.
void ReadDisplayTexts(TXmlReader &reader, TSchemaObject &object)
{
    object.SetCaption(reader.GetString(QStringLiteral("Caption")));
    object.SetGender(
        TSchemaGenderStrings::Decode(reader.GetString(QStringLiteral("Gender")), QStringLiteral("Gender")));
    object.SetPlural(reader.GetString(QStringLiteral("Plural")));
    object.SetHint(reader.GetString(QStringLiteral("Hint")));
    object.SetNote(reader.GetString(QStringLiteral("Note")));
    object.SetHelp(reader.GetString(QStringLiteral("Help")));
}

// TSchemaXml ---------------------------------------------------------------------------------------

TSchemaXml::TSchemaXml(std::unique_ptr<TXmlHandler> handler) : FHandler(std::move(handler))
{}

TSchemaXml::~TSchemaXml() = default;

bool TSchemaXml::OpenSchema(const QString &name)
{
    return FHandler->OpenSchema(ClassItemName(TSchema::ClassType()), name);
}

// Climbs from the current element until the owner's tag is that of the element itself or of its
// parent. Example: the cursor stands on the last Field of a Table and the next Table is wanted,
// whose owner is Schema. Neither Field nor its parent Table matches, so CloseChild moves up to the
// Table; its parent is Schema, and OpenSibling searches on from there.
bool TSchemaXml::OpenShort(const TSchemaClass &itemClass, const QString &name)
{
    const TSchemaClass *ownerClass = itemClass.OwnerClass();
    // A class without an owner class has no place inside another element; the root is opened by
    // OpenSchema.
    if (!ownerClass)
        return false;
    const QString itemTag = ClassItemName(itemClass);
    const QString ownerTag = ClassItemName(*ownerClass);
    for (;;) {
        // The cursor is still on the owner, so none of its items has been opened yet and the
        // search starts among the children.
        if (FHandler->Cursor().NodeName() == ownerTag)
            return FHandler->OpenChild(itemTag, name);
        if (!FHandler->HasParent())
            return false;
        // The cursor is on an earlier item of the same owner, perhaps of another class, so the
        // search goes on among the siblings.
        if (FHandler->ParentName() == ownerTag)
            return FHandler->OpenSibling(itemTag, name);
        // Elements that still follow on this level have not been matched by an item. Climbing
        // would pass over them for good, so the search ends here and the cursor stays.
        if (FHandler->HasSibling())
            return false;
        FHandler->CloseChild();
    }
}

bool TSchemaXml::OpenShort(const TSchemaItem &item)
{
    return OpenShort(item.ItemClass(), item.Name());
}

// TSchemaToXml -------------------------------------------------------------------------------------

TSchemaToXml::TSchemaToXml() : TSchemaXml(std::make_unique<TXmlWriter>())
{}

TSchemaToXml::~TSchemaToXml() = default;

void TSchemaToXml::WriteXmlDoc(TSchema &schema)
{
    if (FVisitor)
        schema.Trace(*FVisitor);
    // The visitor closes an element only when a later item calls for it, so after the trace the
    // last item, its collection and its ancestors are still open.
    Writer().CloseSchema();
}

// TSchemaFromXML -----------------------------------------------------------------------------------

TSchemaFromXML::TSchemaFromXML() : TSchemaXml(std::make_unique<TXmlReader>())
{}

TSchemaFromXML::~TSchemaFromXML() = default;

// The reader must have its document loaded before this call, since the visitor reads from it
// during the trace. Without a visitor the schema stays as it is.
void TSchemaFromXML::ReadXmlDoc(TSchema &schema)
{
    if (FVisitor)
        schema.Trace(*FVisitor);
}

// TVisitSchemaToXml --------------------------------------------------------------------------------

TVisitSchemaToXml::TVisitSchemaToXml(TSchemaToXml &schemaXml) : FSchemaXml(schemaXml)
{
    // Lookup tables need an option to stay out, while table views and derived views stay out
    // because VisitTableViews and VisitGenericViews are not set.
    Options = {NoVisitLUTs};
}

// Example: Field Id of Table Customer is open and an index of Customer comes next. Id is popped
// with one CloseChild, Customer is the owner, its collection Fields is closed, and the index
// collection and the index are opened. For the next table, the index and Customer are popped,
// Customer with two CloseChild calls because its collection is open too, and the new table joins
// the collection Tables that is still open in the schema's frame.
void TVisitSchemaToXml::Open(const TSchemaItem &item)
{
    TXmlWriter &writer = Writer();
    // Close what belongs to items after the owner: their elements and the collections inside them.
    while (!FFrames.empty() && FFrames.back().Item != item.Owner()) {
        if (!FFrames.back().Collection.isEmpty())
            writer.CloseChild();
        writer.CloseChild();
        FFrames.pop_back();
    }
    // The frames run out when the owner is not among the open elements, so Visit(TSchema) has to
    // push the root's frame before any other item comes.
    if (FFrames.empty())
        return;
    const QString collection = ClassItemPlural(item.ItemClass());
    TFrame &owner = FFrames.back();
    // Items of one class share a collection element only while they are visited in a row; a class
    // that comes back after another one gets a second collection element.
    if (owner.Collection != collection) {
        if (!owner.Collection.isEmpty())
            writer.CloseChild();
        writer.OpenChild(collection, QString());
        owner.Collection = collection;
    }
    writer.OpenChild(ClassItemName(item.ItemClass()), item.Name());
    // The frame starts without a collection, which the item's first child opens. The reference
    // owner must not be used after this, as push_back can move the frames.
    FFrames.push_back({&item, QString()});
}

void TVisitSchemaToXml::WriteTexts(const TSchemaObject &object)
{
    TXmlWriter &writer = Writer();
    writer.Enter(QStringLiteral("Caption"), object.OwnCaption());
    // A missing Gender is read back as NEU, so this value needs no attribute.
    if (object.OwnGender() != genNEU)
        writer.Enter(QStringLiteral("Gender"), TSchemaGenderStrings::AsString(object.OwnGender()));
    writer.Enter(QStringLiteral("Plural"), object.OwnPlural());
    writer.Enter(QStringLiteral("Hint"), object.OwnHint());
    writer.Enter(QStringLiteral("Note"), object.OwnNote());
    writer.Enter(QStringLiteral("Help"), object.OwnHelp());
    writer.Enter(QStringLiteral("Remark"), object.Remark);
}

void TVisitSchemaToXml::Visit(TSchema &schema)
{
    // Drops frames left from an earlier trace with this visitor; Open would otherwise close
    // elements that do not belong to this document.
    FFrames.clear();
    // Items whose elements hold nothing but their name (a parameter, a field class) are kept.
    Writer().KeepEmpty = true;
    FSchemaXml.OpenSchema(schema.Name());
    // The root has no owner whose frame Open could look for, so its frame is pushed directly.
    FFrames.push_back({&schema, QString()});
    TXmlWriter &writer = Writer();
    WriteTexts(schema);
    writer.Enter(QStringLiteral("Version"), schema.Version);
    writer.Enter(QStringLiteral("Build"), schema.Build);
    writer.Enter(QStringLiteral("Author"), schema.Author);
    writer.Enter(QStringLiteral("Company"), schema.Company);
    writer.Enter(QStringLiteral("Subject"), schema.Subject);
    writer.Enter(QStringLiteral("Copyright"), schema.Copyright);
    writer.Enter(QStringLiteral("Date"), schema.DesignDate);
}

void TVisitSchemaToXml::Visit(TSchemaTable &table)
{
    // Open comes before any Enter: until then the writer stands on the element of an earlier item,
    // which would receive the attributes.
    Open(table);
    WriteTexts(table);
    Writer().Enter(QStringLiteral("Entity"), table.OwnEntity());
    if (table.TableClass != tcEntity)
        Writer().Enter(QStringLiteral("Class"), TSchemaTableClassStrings::AsString(table.TableClass));
}

void TVisitSchemaToXml::Visit(TSchemaField &field)
{
    TXmlWriter &writer = Writer();
    Open(field);
    if (field.FieldType != ftUnknown)
        writer.Enter(QStringLiteral("Type"), TSchemaFieldTypeStrings::AsString(field.FieldType));
    if (field.FieldClass())
        writer.Enter(QStringLiteral("Class"), field.FieldClass()->Name());
    writer.Enter(QStringLiteral("Size"), field.FieldSize);
    writer.Enter(QStringLiteral("NotNull"), field.NotNull);
    writer.Enter(QStringLiteral("Default"), field.DefaultValue);
    if (field.Lookup())
        writer.Enter(QStringLiteral("Lookup"), field.Lookup()->Name());
    // A field without a TSchemaNumber gets none of the six attributes from Min to Digits.
    if (const TSchemaNumber *number = field.Number.get()) {
        writer.Enter(QStringLiteral("Min"), number->MinValue);
        writer.Enter(QStringLiteral("Max"), number->MaxValue);
        if (number->PhysUnit != pu_Kein)
            writer.Enter(QStringLiteral("Unit"), TSchemaPhysUnitStrings::AsString(number->PhysUnit));
        if (number->Prefix != pfNone)
            writer.Enter(QStringLiteral("Prefix"), TSchemaPrefixStrings::AsString(number->Prefix));
        writer.Enter(QStringLiteral("Prec"), number->Precision);
        writer.Enter(QStringLiteral("Digits"), number->Digits);
    }
    WriteTexts(field);
}

void TVisitSchemaToXml::Visit(TSchemaForeign &foreign)
{
    // Returns before Open, so that a key made by the completion leaves neither an element nor an
    // empty collection behind.
    if (foreign.Auto)
        return;
    TXmlWriter &writer = Writer();
    Open(foreign);
    if (foreign.Field)
        writer.Enter(QStringLiteral("Field"), foreign.Field->Name());
    // The target can lie in another table, so it is written with its full name, while the key's
    // own field is written with the plain one.
    if (foreign.Target)
        writer.Enter(QStringLiteral("Target"), foreign.Target->FullName());
    writer.Enter(QStringLiteral("Delete"), TSchemaForeignActionStrings::AsString(foreign.Delete));
    if (foreign.Update != faNoAction)
        writer.Enter(QStringLiteral("Update"), TSchemaForeignActionStrings::AsString(foreign.Update));
}

void TVisitSchemaToXml::Visit(TSchemaIndex &index)
{
    if (index.Auto)
        return;
    Open(index);
    Writer().Enter(QStringLiteral("Options"), TSchemaIndexOptionStrings::AsString(index.Options));
}

void TVisitSchemaToXml::Visit(TSchemaIndexField &indexField)
{
    // The trace can still reach the fields of an index that was passed over. Open would not find
    // that index among the frames and would close everything up to the root.
    if (indexField.Index()->Auto)
        return;
    Open(indexField);
    Writer().Enter(QStringLiteral("Options"), TSchemaIndexFieldOptionStrings::AsString(indexField.Options));
}

void TVisitSchemaToXml::Visit(TSchemaRecord &record)
{
    // A record gets no attributes besides the name given to Open, and the same holds for an
    // example.
    Open(record);
}

void TVisitSchemaToXml::Visit(TSchemaExample &example)
{
    Open(example);
}

void TVisitSchemaToXml::Visit(TSchemaValue &value)
{
    Open(value);
    Writer().Enter(QStringLiteral("Value"), value.Value);
}

void TVisitSchemaToXml::Visit(TSchemaView &view)
{
    TXmlWriter &writer = Writer();
    Open(view);
    WriteTexts(view);
    writer.Enter(QStringLiteral("Options"), TSchemaViewOptionStrings::AsString(view.Options));
    if (view.Unique())
        writer.Enter(QStringLiteral("Unique"), view.Unique()->Name());
    writer.Enter(QStringLiteral("Limit"), view.Limit);
}

void TVisitSchemaToXml::Visit(TSchemaColumn &column)
{
    TXmlWriter &writer = Writer();
    Open(column);
    if (column.Field())
        writer.Enter(QStringLiteral("Field"), column.Field()->FullName());
    writer.Enter(QStringLiteral("SelAll"), column.SelectAll);
    writer.Enter(QStringLiteral("Alias"), column.Alias);
    // Aggregate, Function and Type are left out at their neutral values aggNone, functNone and
    // ftUnknown.
    if (column.Aggregate != aggNone)
        writer.Enter(QStringLiteral("Aggregate"), TSchemaAggregateStrings::AsString(column.Aggregate));
    if (column.Function_ != functNone)
        writer.Enter(QStringLiteral("Function"), TSchemaFunctionStrings::AsString(column.Function_));
    writer.Enter(QStringLiteral("Calculated"), column.Calculated);
    if (column.ColumnType != ftUnknown)
        writer.Enter(QStringLiteral("Type"), TSchemaFieldTypeStrings::AsString(column.ColumnType));
    writer.Enter(QStringLiteral("Masked"), column.Masked);
    writer.Enter(QStringLiteral("Value"), column.Value);
    if (column.ColumnClass)
        writer.Enter(QStringLiteral("Class"), column.ColumnClass->Name());
    WriteTexts(column);
}

void TVisitSchemaToXml::Visit(TSchemaJoin &join)
{
    TXmlWriter &writer = Writer();
    Open(join);
    if (join.LeftField)
        writer.Enter(QStringLiteral("Left"), join.LeftField->FullName());
    if (join.RightField)
        writer.Enter(QStringLiteral("Right"), join.RightField->FullName());
    writer.Enter(QStringLiteral("Type"), TSchemaJoinTypeStrings::AsString(join.JoinType));
}

void TVisitSchemaToXml::Visit(TSchemaParameter &parameter)
{
    Open(parameter);
    if (parameter.DataType != ftUnknown)
        Writer().Enter(QStringLiteral("Type"), TSchemaFieldTypeStrings::AsString(parameter.DataType));
    Writer().Enter(QStringLiteral("Value"), parameter.Value);
}

// Adds to the element that is already open, so the where or having must have gone through Open
// first. The field gets its full name because a view can join several tables; the parameter is
// written with its plain name.
void TVisitSchemaToXml::WriteCondition(const TSchemaCondition &condition)
{
    TXmlWriter &writer = Writer();
    if (condition.Field)
        writer.Enter(QStringLiteral("Field"), condition.Field->FullName());
    writer.Enter(QStringLiteral("Compare"), TSchemaCompareStrings::AsString(condition.Compare));
    if (condition.Parameter)
        writer.Enter(QStringLiteral("Parameter"), condition.Parameter->Name());
}

void TVisitSchemaToXml::Visit(TSchemaWhere &where)
{
    Open(where);
    WriteCondition(where);
}

void TVisitSchemaToXml::Visit(TSchemaGroup &group)
{
    Open(group);
    if (group.Field)
        Writer().Enter(QStringLiteral("Field"), group.Field->FullName());
}

void TVisitSchemaToXml::Visit(TSchemaHaving &having)
{
    Open(having);
    WriteCondition(having);
    if (having.Aggregate != aggNone)
        Writer().Enter(QStringLiteral("Aggregate"), TSchemaAggregateStrings::AsString(having.Aggregate));
}

void TVisitSchemaToXml::Visit(TSchemaOrder &order)
{
    Open(order);
    if (order.Field)
        Writer().Enter(QStringLiteral("Field"), order.Field->FullName());
    Writer().Enter(QStringLiteral("Invers"), order.Invers);
}

void TVisitSchemaToXml::Visit(TSchemaFieldClass &fieldClass)
{
    Open(fieldClass);
    WriteTexts(fieldClass);
}

void TVisitSchemaToXml::Visit(TSchemaLookup &lookup)
{
    TXmlWriter &writer = Writer();
    Open(lookup);
    writer.Enter(QStringLiteral("Type"), lookup.OwnTypeName());
    writer.Enter(QStringLiteral("Prefix"), lookup.Prefix);
    writer.Enter(QStringLiteral("Alias"), lookup.Alias);
    WriteTexts(lookup);
    // Each lookup counts its values from 0; without the reset its first value would be compared
    // with the count of the lookup before it.
    FNextEnumIndex = 0;
}

void TVisitSchemaToXml::Visit(TSchemaEnum &value)
{
    Open(value);
    // Only an index that the reader would not count on its own is written.
    if (value.Index != FNextEnumIndex)
        Writer().Enter(QStringLiteral("Index"), QString::number(value.Index));
    // Counting goes on from the value just written. With the indexes 0, 1, 5 and 6 only 5 gets an
    // attribute: 2 was expected there, and 6 is then the expected next one.
    FNextEnumIndex = value.Index + 1;
    WriteTexts(value);
}

void TVisitSchemaToXml::Visit(TSchemaHelpObject &object)
{
    Open(object);
    WriteTexts(object);
}

void TVisitSchemaToXml::Visit(TSchemaPropItem &property)
{
    Open(property);
    Writer().Enter(QStringLiteral("Value"), property.Value);
}

// TVisitSchemaLocal --------------------------------------------------------------------------------

TVisitSchemaLocal::TVisitSchemaLocal(TSchemaXml &schemaXml) : FSchemaXml(schemaXml)
{
    // Records, examples, values and properties have no override here, so the trace need not reach
    // them. Keys, indexes and joins have no such option and end in the empty base overloads.
    Options = {NoVisitLUTs, NoVisitRecords, NoVisitExamples, NoVisitValues, NoVisitProps};
}

bool TVisitSchemaLocal::Localise(TSchemaObject &item)
{
    // The root must have matched before OpenShort may move the handler. On a miss ReadLocal is not
    // called and the item keeps its texts.
    if (!FSchemaFound || !FSchemaXml.OpenShort(item))
        return false;
    ReadLocal(item);
    return true;
}

void TVisitSchemaLocal::Visit(TSchema &schema)
{
    // Only records whether the root matches; the schema's own texts are not replaced. When it does
    // not match, each Localise call that follows answers false.
    FSchemaFound = FSchemaXml.OpenSchema(schema.Name());
}

void TVisitSchemaLocal::Visit(TSchemaTable &table)
{
    // On a miss the walk must skip the table's children: OpenShort compares owners by tag, not by
    // name, so a field could otherwise be found in the table opened before. The flag keeps its
    // value between visits, so a hit has to set it back to false.
    FTableNotFound = !Localise(table);
}

void TVisitSchemaLocal::Visit(TSchemaField &field)
{
    // The answer is dropped, since a field missing from the file simply keeps its texts.
    Localise(field);
}

void TVisitSchemaLocal::Visit(TSchemaView &view)
{
    // Assigned on each visit, as for tables, so that the columns of a missing view are not looked
    // up in another view's element.
    FViewNotFound = !Localise(view);
}

void TVisitSchemaLocal::Visit(TSchemaColumn &column)
{
    Localise(column);
}

void TVisitSchemaLocal::Visit(TSchemaFieldClass &fieldClass)
{
    Localise(fieldClass);
}

void TVisitSchemaLocal::Visit(TSchemaLookup &lookup)
{
    Localise(lookup);
}

void TVisitSchemaLocal::Visit(TSchemaEnum &value)
{
    Localise(value);
}

void TVisitSchemaLocal::Visit(TSchemaHelpObject &object)
{
    Localise(object);
}

// Keeps a second reference to the same object under its derived type, because ReadLocal needs
// Reader(), which TSchemaXml does not offer.
TVisitSchemaFromLocal::TVisitSchemaFromLocal(TSchemaFromXML &schemaFromXml)
    : TVisitSchemaLocal(schemaFromXml), FSchemaFromXml(schemaFromXml)
{}

void TVisitSchemaFromLocal::ReadLocal(TSchemaObject &item)
{
    ReadDisplayTexts(FSchemaFromXml.Reader(), item);
}

void ReadSchemaLocal(TSchema &schema, const QString &fileName)
{
    TSchemaFromXML local;
    // Loading comes before the trace, so an exception here leaves the schema untouched.
    local.Reader().LoadFromFile(fileName);
    // The visitor refers to local and is owned by it, so neither outlives this function.
    local.SetVisitor(std::make_unique<TVisitSchemaFromLocal>(local));
    local.ReadXmlDoc(schema);
}
