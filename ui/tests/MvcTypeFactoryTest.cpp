/*
 * Checks how an entry type factory turns column definitions into type objects. A subclass lists
 * its columns in DefineTypes; Build runs it on the set passed in and registers that set in the
 * base under its number. The types stand in the set in the order they were added, which is how the
 * tests find them.
 */
#include "uicore/mvc/MVC.EntryTypes.Classes.h"
#include "uicore/mvc/MVC.TypeFactory.h"

#include <gtest/gtest.h>

namespace {

// The columns of a small list, as a window's factory defines them.
class TSampleTypes : public TEntryTypeFactory
{
protected:
    void DefineTypes() override
    {
        AddType("Id", "Nummer", sfcPrimary, etPrimary, "Die Nummer");
        AddColumn("Name", "Bezeichnung", genFEM, 200, etString);
        AddIconType("Aktiv", "Aktiv", 4, 2, genMAL, ptTextIcon, etBool, "An oder aus");
    }
};

// The same with the default widths.
class TWidthTypes : public TEntryTypeFactory
{
protected:
    // This hook is what brings in the default widths; TSampleTypes leaves it out and keeps its
    // 200.
    void AdjustParams(TTypeParam &params) override { DefaultColWidth(params); }
    void DefineTypes() override
    {
        AddColumn("Nr", "Nr", genNEU, 10, etPosition);
        AddColumn("Name", "Name", genNEU, 200, etString);
        AddColumn("Datum", "Datum", genNEU, 10, etDate);
        AddColumn("Art", "Art", genNEU, 10, etList);
        AddIconType("An", "An", -1, 0, genNEU, ptTextIcon, etBool);
        AddIconType("Aus", "Aus", -1, 0, genNEU, ptIcon, etBool);
        AddColumn("Bild", "Bild", genNEU, 10, etPictFile);
        AddColumn("Zahl", "Zahl", genNEU, 33, etInteger);
    }
};

TEST(EntryTypeFactory, BuildsTheTypesIntoARegisteredSet)
{
    TEntryTypeBase base;
    TEntryTypeSet *set =
        TEntryTypeFactory::Build<TSampleTypes>(base, std::make_unique<TEntryTypeSet>("Proben", 4));
    EXPECT_EQ(base.FindSet(4), set);
    ASSERT_EQ(set->Count(), 3);
    const TEntryType *id = set->Type(0);
    EXPECT_EQ(id->Gender(), genNEU);
    EXPECT_EQ(id->FieldClass(), sfcPrimary);
    EXPECT_EQ(id->Hint(), "Die Nummer");
    EXPECT_EQ(id->Color(), QColor(Qt::black));
    EXPECT_EQ(id->ErrorColor(), QColor(Qt::red));
    EXPECT_EQ(id->WarningColor(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(id->IconIndex(), -1);
    const TEntryType *name = set->Type(1);
    EXPECT_EQ(name->Gender(), genFEM);
    EXPECT_EQ(name->FieldClass(), sfcNone);
    EXPECT_EQ(name->ColWidth(), 200);
    // The edit type decides the class that is created: etString gives a TTextType, etBool a
    // TBoolType.
    EXPECT_NE(dynamic_cast<const TTextType *>(name), nullptr);
    const TEntryType *active = set->Type(2);
    EXPECT_EQ(active->IconIndex(), 4);
    EXPECT_EQ(active->Group(), 2);
    EXPECT_EQ(active->PaintType(), ptTextIcon);
    EXPECT_NE(dynamic_cast<const TBoolType *>(active), nullptr);
}

TEST(EntryTypeFactory, DefaultColumnWidthsByEditType)
{
    TEntryTypeBase base;
    TEntryTypeSet *set =
        TEntryTypeFactory::Build<TWidthTypes>(base, std::make_unique<TEntryTypeSet>("Breiten", 1));
    QList<int> widths;
    for (const auto &type : set->Types())
        widths << type->ColWidth();
    // The widths passed in are replaced by edit type: the string's 200 becomes 80. For etBool the
    // paint type decides, 60 with text and 0 for the icon alone. The etInteger column has no
    // default and keeps its 33.
    EXPECT_EQ(widths, (QList<int>{50, 80, 80, 80, 60, 0, 100, 33}));
}

} // namespace
