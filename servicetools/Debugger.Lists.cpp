/*
 * Defines the columns of the results list and of the table of contents. The results columns are
 * fixed, while those of the table of contents are derived at run time from the leaf fields of the
 * entry record. In both cases Build creates a named type set for the list's entity, and
 * DefineTypes adds the columns to it. A column's name is also the key its value is fetched by: a
 * property of TDataErgebnis in the one list, a field name of TTocCursor in the other.
 */
#include "servicetools/Debugger.Lists.h"

#include "box/protocol/Sensor.Types.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Lists", text);
}

// The names of every value of a box enumeration, without their prefix.
template <class TStrings>
QStringList EnumNames()
{
    QStringList names;
    // Last itself is included, so the text at index n belongs to the enumeration value n.
    for (int value = 0; value <= TStrings::AsInteger(TStrings::Last()); ++value)
        names << TStrings::AsString(TStrings::AsEnum(value));
    return names;
}

// The hexadecimal format of a field: two digits per byte.
QString HexFormat(unsigned size)
{
    // Only %1 is replaced here and the rest stays as a printf format: a size of 2 gives "0x%.4x",
    // which shows 10 as 0x000a.
    return QStringLiteral("0x%.%1x").arg(size * 2);
}
} // namespace

// ---- TBaseFactory ------------------------------------------------------------------------------------

TEntryType *TBaseFactory::AddList(const QString &name, const QString &caption, TGender gender, int colWidth,
                                  const QStringList &values, const QString &hint)
{
    TTypeParam params;
    InitParams(name, caption, params, gender, sfcNone, etList, hint);
    params.ColWidth = colWidth;
    params.ValueList = values;
    return Add(params);
}

TEntryType *TBaseFactory::AddStandards(const QString &name, const QString &caption, TGender gender,
                                       int colWidth, const QString &hint)
{
    // The list of texts stays empty because the strings set below carry their own ids, so a
    // standard need not sit at the position of its number.
    TEntryType *type = AddList(name, caption, gender, colWidth, {}, hint);
    type->SetValueStrings(AllStandardsToIdentStrings);
    return type;
}

// ---- TErgebnisTypeFactory ----------------------------------------------------------------------------

TEntryTypeSet *TErgebnisTypeFactory::Build(TEntryTypeBase &typeBase)
{
    return TEntryTypeFactory::Build<TErgebnisTypeFactory>(
        typeBase, std::make_unique<TEntryTypeSet>(QStringLiteral("Ergebnisse"), ErgebnisEntity));
}

void TErgebnisTypeFactory::DefineTypes()
{
    AddColumn("Ident", "Id", genMAL, 30, etInteger, Tr("Index von Messung oder Folge"));
    AddColumn("Messung", "Nr", genFEM, 25, etInteger, Tr("Messung von Folge"));
    AddColumn("Volumen", "Vol", genNEU, 40, etInteger, Tr("Anzahl der Verlaufswerte"));
    // The order of the texts carries meaning: keine is 0, niO is 1 and iO is 2.
    AddList("Bewertung", "Bew", genNEU, 35, {"keine", "niO", "iO"}, Tr("Bewertung von der Box"));
    AddStandards("Richtlinie", "Richtlinie", genFEM, 90, Tr("Richtlinie für Bewertung"));
    AddColumn("Bedingung", "Bed", genFEM, 25, etInteger, Tr("Messbedingung"));
    // Two columns share the field Zeitpunkt: the edit type makes this one show its date and the
    // next one its time.
    AddColumn("Zeitpunkt", "Datum", genMAL, 70, etDate, Tr("Datum der Messung"));
    AddColumn("Zeitpunkt", "Zeitpunkt", genMAL, 70, etTime, Tr("Zeitpunkt der Messung"));
    AddColumn("Sensor", "Sensor", genFEM, 100, etString, Tr("Sensor ID"));
    AddColumn("CalDate", "Kalib.", genNEU, 70, etDate, Tr("Kalibrierdatum"));
    AddList("Rate", "Rate", genFEM, 40, EnumNames<TRateStrings>(), Tr("Abtastrate"));
    AddList("Auto", "Auto", genFEM, 50, EnumNames<TAutoStrings>(), Tr("Auto-Messung"));
    AddColumn("CalTime", "Kal", genFEM, 40, etInteger, Tr("Monate bis Kalibrierung"));
}

// ---- TTocTypeFactory ---------------------------------------------------------------------------------

TEntryTypeSet *TTocTypeFactory::Build(TEntryTypeBase &typeBase, const std::vector<TTocColumn> &columns)
{
    // The factory keeps only a reference to columns, so it is built and used up within this call,
    // while the caller's vector is alive.
    TTocTypeFactory factory(columns);
    return TEntryTypeFactory::Build(
        typeBase, std::make_unique<TEntryTypeSet>(QStringLiteral("TOC"), TocEntity), factory);
}

TEditType TTocTypeFactory::EditType(TDataType dataType)
{
    // There is no default branch, so a compiler can warn when a data type is added without an edit
    // type.
    switch (dataType) {
    case dtString:
        return etString;
    case dtBit:
    case dtBool:
        return etBool;
    case dtByte:
    case dtWord:
    case dtDword:
    case dtShort:
    case dtInt:
    case dtLong:
    case dtNewton:
        return etInteger;
    case dtHex:
    case dtPointer:
    case dtAddr:
        return etHex;
    case dtRule:
        return etList;
    case dtSingle:
        return etDouble;
    case dtDate:
        return etDate;
    case dtNone:
        break;
    }
    return etNone;
}

void TTocTypeFactory::DefineTypes()
{
    for (const TTocColumn &column : FColumns) {
        TTypeParam params;
        // The enumeration has to be asked first: its column carries dtByte, which alone would
        // yield a plain integer edit.
        const TEditType editType = column.Enum ? etList : EditType(column.DataType);
        InitParams(column.Name, column.Caption, params, genNEU, sfcNone, editType, column.Name);
        params.TypeID = int(column.Offset);
        params.DataType = column.DataType;
        // The width grows by 20 per byte on top of a base of 20, so one byte gets 40 and four
        // bytes get 100. Standards show texts rather than digits and take the same 90 as in the
        // results list.
        params.ColWidth = column.DataType == dtRule ? 90 : int(column.Size()) * 20 + 20;
        if (editType == etHex)
            params.FormatStr = HexFormat(column.Size());
        if (column.Enum)
            params.ValueList = column.Enum->Strings();
        TEntryType *type = Add(params);
        if (column.DataType == dtRule)
            type->SetValueStrings(AllStandardsToIdentStrings);
    }
}
