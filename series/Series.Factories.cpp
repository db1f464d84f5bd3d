/*
 * Describes the columns for the two lists of a series window. Each BuildTypes creates a factory
 * that lives for the call, captions a new type set from the schema's table and hands both to
 * Build; DefineTypes supplies the columns. Captions of database records come from the schema
 * through AddTableType, the other texts are translated here. Choices of a list column come either
 * from a fixed array or from a callback of the caller.
 */
#include "series/Series.Factories.h"

#include "resultdb/Data.Types.h"
#include "schema/Schema.Tables.h"
#include "series/Series.Mess.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    // The context has to match the one in the translation catalogue; a text without a translation
    // comes back unchanged, that is in German.
    return QCoreApplication::translate("Series.Factories", text);
}

// The texts of TValid: none, bad, good.
QStringList ValidTexts()
{
    return {QStringLiteral("--"), tr("Nein"), tr("Ja")};
}

// The texts of TState in its order.
QStringList StateTexts()
{
    // The position is the value of the state: the two blank texts keep places 0 and 1, so "Fertig"
    // is 2 and "Abgeglichen" 3. Dropping a blank would shift all later texts.
    return {QString(),
            QString(),
            tr("Fertig"),
            tr("Abgeglichen"),
            tr("Bereit"),
            tr("Zuordnung gelöscht"),
            tr("Kein Abgleich"),
            tr("Grenzwert ignorieren"),
            tr("Richtlinie ignorieren"),
            tr("Zuordnung ignorieren"),
            tr("Verschiedener Grenzwert"),
            tr("Verschiedene Richtlinie"),
            tr("Bereits zugeordnet"),
            tr("Datei ungesichert"),
            tr("Datei defekt"),
            tr("Messung doppelt")};
}

} // namespace

const TSchemaTable &TTypeFactory::Table(TEntity entity) const
{
    // The entity must have a table in this schema, since a reference cannot express "none".
    return *GetEntityTable(&FSchema, entity);
}

TEntryType *TTypeFactory::AddTableType(const QString &name, TEntity entity, int iconIndex, TGroupIndex group,
                                       TGender gender, TPaintType paintType, TEditType editType)
{
    const TSchemaTable &table = Table(entity);
    return AddIconType(name, table.Caption(), iconIndex, group, gender, paintType, editType, table.Hint());
}

TPunktFactory::TPunktFactory(const TSchema &schema, TEntryType::TOnDisplay displayPos,
                             TEntryType::TOnValueList pointTypes)
    : TTypeFactory(schema), FDisplayPos(std::move(displayPos)), FPoinTypes(std::move(pointTypes))
{}

TEntryTypeSet *TPunktFactory::BuildTypes(TEntryTypeBase &typeBase, const TSchema &schema,
                                         TEntryType::TOnDisplay displayPos,
                                         TEntryType::TOnValueList pointTypes)
{
    // The factory ends with this call, but DefineTypes passes the callbacks on to the entry types.
    // What they capture must therefore live as long as the types.
    TPunktFactory factory(schema, std::move(displayPos), std::move(pointTypes));
    const TSchemaTable &table = factory.Table(ePoint);
    return Build(
        typeBase,
        std::make_unique<TEntryTypeSet>(QStringLiteral("Points"), table.Caption(), table.Plural(), 0),
        factory);
}

void TPunktFactory::DefineTypes()
{
    AddIconType(QStringLiteral("Pos"), tr("Pos"), 8, 0, genFEM, ptTextIcon, etPosition, tr("Position"))
        ->OnDisplayValue = FDisplayPos;
    AddTableType(QStringLiteral("Messort"), eUnit, -1, 2, genFEM, ptText, etString);
    AddTableType(QStringLiteral("Messpunkt"), ePoint, -1, 1, genMAL, ptText, etString);
    // The choices are asked from the caller's callback, unlike the fixed arrays of the measurement
    // columns "Valid" and "State".
    AddIconType(QStringLiteral("PointType"), tr("Grenzwert"), -1, 1, genMAL, ptText, etList, tr("Grenzwert"))
        ->OnValueList = FPoinTypes;
    AddIconType(QStringLiteral("Name"), tr("Name"), -1, 4, genMAL, ptText, etString,
                tr("Name vom Messpunkt"));
}

TEntryTypeSet *TMessFactory::BuildTypes(TEntryTypeBase &typeBase, const TSchema &schema)
{
    TMessFactory factory(schema);
    const TSchemaTable &table = factory.Table(eMeasure);
    return Build(
        typeBase,
        std::make_unique<TEntryTypeSet>(QStringLiteral("Measurements"), table.Caption(), table.Plural(), 1),
        factory);
}

void TMessFactory::DefineTypes()
{
    AddTableType(QStringLiteral("ShortName"), eMeasure, 10, 0, genFEM, ptTextIcon, etString);
    AddIconType(QStringLiteral("Valid"), tr("i.O."), 13, 3, genFEM, ptTextIcon, etList,
                tr("Messung in Ordnung"))
        ->SetValueArray(ValidTexts());
    // Shows the state as one of the fixed texts, so a new state needs its text at the same place
    // in StateTexts.
    AddIconType(QStringLiteral("State"), tr("Abgleich"), -1, 0, genMAL, ptText, etList,
                tr("Hinweis für Abgleich"))
        ->SetValueArray(StateTexts());
    AddIconType(QStringLiteral("ScanCode"), tr("Scan-Code"), -1, 2, genMAL, ptText, etString,
                tr("San-Code von Messstelle"));
}
