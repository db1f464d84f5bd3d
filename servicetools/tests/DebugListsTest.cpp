// The columns of the debugger's results list and table of contents.
#include "foundation/registry/tests/TempHives.h"
#include "servicetools/Debugger.Lists.h"
#include "servicetools/tests/DebugRig.h"
#include "servicetools/tests/TocEntries.h"
#include "uicore/mvc/MVC.EntryTypes.Classes.h"

#include <gtest/gtest.h>

namespace {
// Returns the first column with that name, so for a name used twice, such as Zeitpunkt, the second
// one is reachable only by its index. A missing name records a test failure and gives null.
const TEntryType *TypeNamed(const TEntryTypeSet &set, const QString &name)
{
    for (const auto &type : set.Types())
        if (type->Name() == name)
            return type.get();
    ADD_FAILURE() << name.toStdString();
    return nullptr;
}
} // namespace

TEST(ErgebnisTypes, TheResultColumnsWithTheirChoices)
{
    TEntryTypeBase base;
    TEntryTypeSet *set = TErgebnisTypeFactory::Build(base);
    // Build has to register the set it returns in the base it was given: looking it up by entity
    // must give the same object, not an equal one.
    ASSERT_EQ(base.FindSet(ErgebnisEntity), set);
    EXPECT_EQ(set->Name(), "Ergebnisse");
    ASSERT_EQ(set->Count(), 13);
    // The time of a result shows as two columns over one field.
    EXPECT_EQ(set->Type(6)->Name(), "Zeitpunkt");
    // Both columns carry the name of the field, so only index, edit type and caption tell them
    // apart.
    EXPECT_EQ(set->Type(6)->EditType(), etDate);
    EXPECT_EQ(set->Type(6)->Caption(), "Datum");
    EXPECT_EQ(set->Type(7)->Name(), "Zeitpunkt");
    EXPECT_EQ(set->Type(7)->EditType(), etTime);
    EXPECT_EQ(TypeNamed(*set, "Bewertung")->ValueList(), (QStringList{"keine", "niO", "iO"}));
    EXPECT_EQ(TypeNamed(*set, "Rate")->ValueList(), (QStringList{"50", "60", "250", "500"}));
    EXPECT_EQ(TypeNamed(*set, "Auto")->ValueList().size(), 6);
    EXPECT_EQ(TypeNamed(*set, "Ident")->Gender(), genMAL);
    EXPECT_EQ(TypeNamed(*set, "Richtlinie")->ColWidth(), 90);
    EXPECT_GT(const_cast<TEntryType *>(TypeNamed(*set, "Richtlinie"))->GetValueStrings().Count(), 20)
        << "every standard";
}

TEST(TocTypes, AColumnPerFieldWithItsOffsetTypeAndEditor)
{
    // The hives must exist before the symbols, whose constructor writes the firmware folder into
    // the registry.
    TempHives hives;
    EmbeddedSymbols embedded;
    const std::vector<TTocColumn> columns = TocColumns(embedded.Entry());
    TEntryTypeBase base;
    TEntryTypeSet *set = TTocTypeFactory::Build(base, columns);
    ASSERT_EQ(base.FindSet(TocEntity), set);
    EXPECT_EQ(set->Name(), "TOC");
    ASSERT_EQ(set->Count(), 39);
    // Column i of the list must become type i of the set. The shared index is what pairs them
    // here.
    for (int i = 0; i < set->Count(); ++i) {
        const TTocColumn &column = columns[std::size_t(i)];
        const TEntryType &type = *set->Type(i);
        EXPECT_EQ(type.Name(), column.Name);
        EXPECT_EQ(type.Caption(), column.Caption);
        EXPECT_EQ(type.Hint(), column.Name) << "the full name";
        EXPECT_EQ(type.TypeID(), int(column.Offset));
        EXPECT_EQ(type.DataType(), column.DataType);
        // Width is 20 per byte plus 20, so a four-byte field gets 100. Rule columns break this
        // formula and are checked below with their fixed 90.
        if (column.DataType != dtRule) {
            EXPECT_EQ(type.ColWidth(), int(column.Size()) * 20 + 20) << column.Name.toStdString();
        }
    }
    const TEntryType *codec = TypeNamed(*set, "Codec0");
    EXPECT_EQ(codec->EditType(), etList) << "an enumeration is chosen from its items";
    // Index leads from the type back to its source column, whose enumeration must supply the
    // choices in the same order.
    EXPECT_EQ(codec->ValueList(), columns[std::size_t(codec->Index())].Enum->Strings());
    const TEntryType *rule = TypeNamed(*set, "Result.Rule");
    EXPECT_EQ(rule->EditType(), etList);
    EXPECT_EQ(rule->ColWidth(), 90);
    EXPECT_EQ(TypeNamed(*set, "Id.Num")->Caption(), "Num");

    const struct
    {
        TDataType dataType;
        TEditType editType;
    } editors[] = {{dtString, etString}, {dtBool, etBool}, {dtNewton, etInteger},
                   {dtLong, etInteger},  {dtAddr, etHex},  {dtRule, etList},
                   {dtSingle, etDouble}, {dtDate, etDate}, {dtNone, etNone}};
    for (const auto &e : editors)
        EXPECT_EQ(TTocTypeFactory::EditType(e.dataType), e.editType) << e.dataType;
    // Hexadecimal columns show two digits per byte.
    const std::vector<TTocColumn> hex{{"Ptr", "Ptr", 0, dtPointer, nullptr},
                                      {"Adr", "Adr", 2, dtAddr, nullptr},
                                      {"Flags", "Flags", 6, dtHex, nullptr}};
    // The digits follow the data type: 0x1F fills four digits as a pointer, eight as an address
    // and two as plain hex. The offsets 0, 2 and 6 match those sizes of two and four bytes.
    TEntryTypeBase hexBase;
    TEntryTypeSet *hexSet = TTocTypeFactory::Build(hexBase, hex);
    EXPECT_EQ(hexSet->Type(0)->ValueToText(0x1F), "0x001f");
    EXPECT_EQ(hexSet->Type(1)->ValueToText(0x1F), "0x0000001f");
    EXPECT_EQ(hexSet->Type(2)->ValueToText(0x1F), "0x1f");
}
