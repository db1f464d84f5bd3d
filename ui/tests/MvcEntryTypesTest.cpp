/*
 * Checks entry types made from a parameter record: the class chosen for an edit type, defaults,
 * display texts, choice lists, images and editability. The fixture tests fill a TTypeParam, pass
 * it to TEntryType::Add with the shared set and question the type that comes back. DataToView and
 * DataToEdit turn a stored value into a list position in place, and EditToData leads back to the
 * stored value. ValueToText works on the result of DataToView, so for choices with ids the two
 * calls must run in that order. The last test covers how a type base finds its sets.
 */
#include "ui/tests/LocaleGuard.h"
#include "ui/tests/MvcRows.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.Classes.h"
#include "uicore/mvc/MVC.Types.h"

#include "foundation/base/Exceptions.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

// Name and Caption get the same text, so a test that must tell them apart changes one afterwards,
// as the picture row of DisplayTexts does with "Bild".
TTypeParam Param(const QString &name, TEditType editType)
{
    TTypeParam params;
    params.Name = name;
    params.Caption = name;
    params.EditType = editType;
    return params;
}

// The display text of a stored value, as an entry builds it.
QString Shown(TEntryType &type, QVariant value)
{
    // DataToView rewrites its argument, for a choice list from id to position, and ValueToText
    // expects that result. Taking the value by copy keeps the caller's table row unchanged.
    type.DataToView(value);
    return type.ValueToText(value);
}

struct EntryTypes : ::testing::Test
{
    // Members are built in order of declaration and destroyed in reverse, so the guard is in place
    // before the set exists and outlasts it.
    LocaleGuard locale{QLocale::c()};
    TEntryTypeSet set{"Zeilen", 1};
};

TEST_F(EntryTypes, EachEditTypeMakesItsClass)
{
    const struct
    {
        TEditType editType;
        const char *className;
    } cases[] = {{etNone, "TErrorType"},    {etPosition, "TIntType"},    {etPrimary, "TIntType"},
                 {etString, "TTextType"},   {etMemo, "TTextType"},       {etPath, "TPathType"},
                 {etRichtext, "TRichType"}, {etBool, "TBoolType"},       {etInteger, "TIntType"},
                 {etDouble, "TRealType"},   {etHex, "THexType"},         {etDate, "TDateType"},
                 {etTime, "TTimeType"},     {etDateTime, "TDatTimType"}, {etBinary, "TBinaryType"},
                 {etList, "TListType"},     {etHistory, "THistType"},    {etCheckList, "TCheckType"},
                 {etPicture, "TPictType"},  {etPictFile, "TPathType"},   {etDisplay, "TTextType"}};
    for (const auto &c : cases) {
        TEntryType *type = TEntryType::Add(set, Param("f", c.editType));
        // typeid on the dereferenced pointer names the object's own class, not TEntryType. The
        // text of name() depends on the compiler, "9TTextType" with GCC for example, so the check
        // searches for the class name inside it.
        const std::string name = typeid(*type).name();
        EXPECT_NE(name.find(c.className), std::string::npos) << c.className << " for " << int(c.editType);
        EXPECT_EQ(type->Index(), set.Count() - 1);
        EXPECT_EQ(type->TypeSet(), &set);
    }
}

TEST_F(EntryTypes, CreationTurnsUnassignedDefaultIntoNullAndAMissingErrorColourIntoRed)
{
    TEntryType *type = TEntryType::Add(set, Param("f", etString));
    EXPECT_TRUE(VarIsNull(type->Default()));
    // The 5 shows that GetDefault leaves its argument alone when it returns false; a type without
    // a default must not overwrite a value with null.
    QVariant value = 5;
    EXPECT_FALSE(type->GetDefault(value));
    EXPECT_EQ(value, QVariant(5));
    EXPECT_EQ(type->ErrorColor(), QColor(Qt::red));
    TTypeParam withDefault = Param("g", etInteger);
    withDefault.Default = 3;
    EXPECT_TRUE(TEntryType::Add(set, withDefault)->GetDefault(value));
    EXPECT_EQ(value, QVariant(3));
}

TEST_F(EntryTypes, DisplayTexts)
{
    // adjust runs before Add because the type is made from the finished parameters. Each row gets
    // a type of its own.
    const auto make = [&](TEditType editType, auto &&adjust) {
        TTypeParam params = Param("Feld", editType);
        adjust(params);
        return TEntryType::Add(set, params);
    };
    const auto plain = [](TTypeParam &) {};
    QByteArray many(150, '\x10');
    const struct
    {
        TEntryType *type;
        QVariant value;
        QString text;
    } cases[] = {
        {make(etString, plain), "Tür", "Tür"},
        {make(etString, [](TTypeParam &p) { p.FormatStr = "[%s]"; }), "x", "[x]"},
        {make(etInteger, plain), 42, "42"},
        {make(etInteger,
              [](TTypeParam &p) {
                  // Unit and prefix only add text behind the number: the stored 42 becomes "42 mm"
                  // without being scaled.
                  p.PhysUnit = puMeter;
                  p.Prefix = pfMilli;
              }),
         42, "42 mm"},
        {make(etInteger, [](TTypeParam &p) { p.FormatStr = "%04d"; }), 7, "0007"},
        {make(etDouble, plain), 1234.5678, "1.23e+03"},
        {make(etDouble, plain), 0.5, "0.5"},
        {make(etDouble, [](TTypeParam &p) { p.Precision = 5; }), 1234.5678, "1234.6"},
        {make(etDouble, [](TTypeParam &p) { p.FormatStr = "%.1f"; }), 2.24, "2.2"},
        {make(etHex, plain), 255, "000000FF"},
        {make(etHex, [](TTypeParam &p) { p.FormatStr = "0x%X"; }), 255, "0xFF"},
        {make(etBinary, plain), QByteArray("\x01\xAB\xFF", 3), "01, AB, FF"},
        {make(etBinary, plain), QByteArray(), ""},
        {make(etDate, [](TTypeParam &p) { p.FormatStr = "yyyy-MM-dd"; }), QDate(2024, 2, 29), "2024-02-29"},
        {make(etDateTime, [](TTypeParam &p) { p.FormatStr = "dd.MM.yyyy hh:mm"; }),
         QDateTime(QDate(2024, 2, 29), QTime(13, 5)), "29.02.2024 13:05"},
        {make(etTime, [](TTypeParam &p) { p.FormatStr = "hh:mm:ss"; }), QTime(8, 9, 10), "08:09:10"},
        {make(etPicture, [](TTypeParam &p) { p.Caption = "Bild"; }), QByteArray("png"), "<Bild>"},
        {make(etNone, plain), 1, "Spalte oder Datentyp für \"Feld\" unbekannt"},
        {make(etBool,
              [](TTypeParam &p) {
                  p.ValueList = {"aus", "an"};
              }),
         true, "an"},
        {make(etBool, [](TTypeParam &p) { p.FormatStr = "(%s)"; }), false, "(Nein)"},
        {make(etList,
              [](TTypeParam &p) {
                  // Without ids the stored number is the position counted from 0, so 1 gives
                  // "grün". In the rows below, text passes through as it is and position 4 in a
                  // list of one gives an empty text.
                  p.ValueList = {"rot", "grün"};
              }),
         1, "grün"},
        {make(etList, [](TTypeParam &p) { p.ValueList = {"rot"}; }), "frei", "frei"},
        {make(etList, [](TTypeParam &p) { p.ValueList = {"rot"}; }), 4, ""},
        // 64-bit ids whose low 32 bits would name a value: no value has them.
        {make(etList,
              [](TTypeParam &p) {
                  p.ValueList = {"rot", "grün"};
              }),
         (qint64(1) << 32) + 1, ""},
        {make(etList,
              [](TTypeParam &p) {
                  // -4294967296 + 1 also has 1 in its low 32 bits, so a cut to 32 bits would show
                  // "grün" here too.
                  p.ValueList = {"rot", "grün"};
              }),
         -(qint64(1) << 32) + 1, ""},
        {make(etCheckList,
              [](TTypeParam &p) {
                  // The flags belong to the labels by position: true, false, true picks a and c.
                  // In the next row the second flag has no label and adds nothing.
                  p.ValueList = {"a", "b", "c"};
              }),
         QVariantList{true, false, true}, "a, c"},
        {make(etCheckList, [](TTypeParam &p) { p.ValueList = {"a"}; }), QVariantList{true, true}, "a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Shown(*c.type, c.value), c.text)
            << int(c.type->EditType()) << " " << c.value.toString().toStdString();
    const QString rich = Shown(*make(etRichtext, plain), "{\\rtf1\\ansi Hallo\\par Welt}");
    EXPECT_TRUE(rich.contains("Hallo") && rich.contains("Welt") && !rich.contains(u'\\'))
        << rich.toStdString();
    const QString hundred = Shown(*make(etBinary, plain), many);
    // 99 commas separate 100 bytes, so the display leaves out the last 50 of the 150.
    EXPECT_EQ(hundred.count(u','), 99);
    EXPECT_TRUE(hundred.startsWith("10, 10"));
}

TEST_F(EntryTypes, ABooleanTypeWithoutValueListGetsNeinAndJa)
{
    TEntryType *type = TEntryType::Add(set, Param("b", etBool));
    EXPECT_EQ(Shown(*type, false), "Nein");
    EXPECT_EQ(Shown(*type, true), "Ja");
    EXPECT_EQ(type->ValueList(), (QStringList{"Nein", "Ja"}));
    EXPECT_TRUE(type->ListChanged());
    QStringList items;
    type->SetEditStrings(&items);
    EXPECT_EQ(items, (QStringList{"Nein", "Ja"}));
    // Editing delivers the position of the chosen label; 1 is "Ja" and becomes true.
    QVariant edited = 1;
    type->EditToData(edited);
    EXPECT_EQ(edited, QVariant(true));
}

TEST_F(EntryTypes, AnEmptyChoiceListWithErrEmptyIsMissingAndNotEditable)
{
    TTypeParam params = Param("Farbe", etList);
    params.Gender = genFEM;
    params.ListOptions = {loErrEmpty};
    // The cast is unchecked, so it holds only while the class made for etList derives from
    // TSetType.
    auto *type = static_cast<TSetType *>(TEntryType::Add(set, params));
    EXPECT_FALSE(type->HasChoices());
    EXPECT_FALSE(type->CanEdit(nullptr));
    EXPECT_TRUE(type->IsMissing(VarNull()));
    EXPECT_EQ(type->EmptyText(), "Keine vorhanden");
    type->SetValueArray({"blau"});
    EXPECT_TRUE(type->HasChoices());
    EXPECT_FALSE(type->IsMissing(VarNull()));
    EXPECT_EQ(type->EmptyText(), "");
    // params still has no values, since SetValueArray changed only the type. The same empty list
    // without loErrEmpty does not count as missing.
    params.ListOptions = {};
    EXPECT_FALSE(TEntryType::Add(set, params)->IsMissing(VarNull()))
        << "without the options nothing is missing";
}

TEST_F(EntryTypes, NoneTextFollowsTheGender)
{
    const struct
    {
        TGender gender;
        const char *text;
    } cases[] = {{genNEU, "Keins vorhanden"}, {genMAL, "Keiner vorhanden"}, {genFEM, "Keine vorhanden"}};
    for (const auto &c : cases) {
        TTypeParam params = Param("x", etList);
        params.Gender = c.gender;
        EXPECT_EQ(TEntryType::Add(set, params)->NoneText(), c.text);
    }
}

TEST_F(EntryTypes, UseSingleMakesTheOnlyActiveChoiceTheDefault)
{
    TTypeParam params = Param("Prüfer", etList);
    params.ListOptions = {loUseSingle};
    TEntryType *type = TEntryType::Add(set, params);
    type->SetValueStrings([](TIdentStrings &strings) {
        // The second entry is inactive, which leaves this one as the only active choice. The
        // default is its id 7, not its position 0.
        strings.Add("Meier", 7, true);
        strings.Add("Kunz", 8, false);
    });
    QVariant value;
    EXPECT_TRUE(type->GetDefault(value));
    EXPECT_EQ(value, QVariant(7));
}

TEST_F(EntryTypes, EditIndexesTranslateThroughTheEditStringsWhenTheyKeepIds)
{
    TEntryType *type = TEntryType::Add(set, Param("l", etList));
    type->SetValueStrings([](TIdentStrings &strings) {
        strings.Add("a", 10, true);
        strings.Add("b", 20, false);
        strings.Add("c", 30, true);
    });
    QVariant value = -1;
    type->EditToData(value);
    EXPECT_TRUE(VarIsNull(value));
    value = 1;
    type->EditToData(value);
    EXPECT_EQ(value, QVariant(20)) << "the view strings, while no edit strings exist";

    static_cast<TSetType *>(type)->GetEditList(); // the active choices: a and c
    // Position 1 now means c, because the edit strings leave out b; the same index gave 20 before.
    value = 1;
    type->EditToData(value);
    EXPECT_EQ(value, QVariant(30));
    type->DataToEdit(value);
    EXPECT_EQ(value, QVariant(1));
    // Id 30 stands at position 1 in the edit strings but at 2 in the view strings, where the
    // inactive b still counts. Mixing up the lists would pick the wrong choice.
    value = 30;
    type->DataToView(value);
    EXPECT_EQ(value, QVariant(2));
    value = QStringLiteral("frei");
    type->EditToData(value);
    EXPECT_EQ(value, QVariant("frei")) << "text stays text";

    // An id or index of 64 bits is not taken for its low 32 bits.
    for (const qint64 wide : {(qint64(1) << 32) + 30, (qint64(1) << 32) + 2}) {
        // Both translations overwrite their argument, so it is set again before each call. The low
        // 32 bits of the two numbers are 30, the id of c, and 2, its view position; a narrowed
        // comparison would find c.
        value = wide;
        type->DataToEdit(value);
        EXPECT_EQ(value, QVariant(-1)) << wide;
        value = wide;
        type->DataToView(value);
        EXPECT_EQ(value, QVariant(-1)) << wide;
        EXPECT_EQ(type->ValueToText(wide), "") << wide;
    }
}

TEST_F(EntryTypes, ValueAndEditSetsComeFromADataSet)
{
    TListCursor<TTestRow> cursor;
    cursor.Open();
    for (const auto &[name, active] : {std::pair{"a", true}, std::pair{"b", false}, std::pair{"c", true}}) {
        cursor.Append();
        cursor.SetCaption(name);
        cursor.SetActiveRec(active);
    }
    TEntryType *type = TEntryType::Add(set, Param("l", etList));
    type->SetValueSet(cursor);
    TIdentStrings &view = type->GetValueStrings();
    EXPECT_EQ(view.Strings(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(view.GetId(2), 3);
    EXPECT_FALSE(view.GetActive(1));
    // The edit set leaves out the inactive b, so c moves to position 1 but keeps its id 3. The
    // value set above keeps b, so a stored reference to it still has a text.
    type->SetEditSet(cursor);
    EXPECT_EQ(type->GetEditStrings().Strings(), (QStringList{"a", "c"}));
    EXPECT_EQ(type->GetEditStrings().GetId(1), 3);
}

TEST_F(EntryTypes, OnValueListRefillsOnEveryRequest)
{
    TEntryType *type = TEntryType::Add(set, Param("l", etList));
    int fills = 0;
    type->OnValueList = [&](TIdentStrings &strings) {
        strings.Clear();
        strings.Add(QString::number(++fills));
    };
    type->GetValueStrings();
    // With the flag reset, the true below can only come from the second request, which runs the
    // handler again and gives "2".
    type->SetListChanged(false);
    EXPECT_EQ(type->GetValueStrings().Strings(), QStringList{"2"});
    EXPECT_TRUE(type->ListChanged());
}

TEST_F(EntryTypes, FindTypeDoesNotSeeTypesAddedAfterItsFirstCall)
{
    TEntryType *first = TEntryType::Add(set, Param("a", etString));
    TEntryType::Add(set, Param("a", etInteger));
    EXPECT_EQ(set.FindType("a"), first);
    // The first FindType call fixes what can be found, so types have to be added before any lookup
    // by name. "b" comes too late, and "A" fails because case counts.
    TEntryType::Add(set, Param("b", etString));
    EXPECT_EQ(set.FindType("b"), nullptr);
    EXPECT_EQ(set.FindType("A"), nullptr);
}

TEST_F(EntryTypes, AReferencedTypeSharesItsListsAndFreesNeither)
{
    // This set is local and dies at the end of the test body, before the fixture's set. The copy
    // therefore outlives its source and the shared lists, and its destruction must not touch them.
    auto owner = std::make_unique<TEntryTypeSet>("Quelle", 2);
    TTypeParam params = Param("l", etList);
    params.ValueList = {"x", "y"};
    TEntryType *source = TEntryType::Add(*owner, params);
    source->GetEditStrings().Add("x", 1);
    TEntryType *copy = TEntryType::Add(set, *source);
    EXPECT_EQ(copy->RefType(), source);
    EXPECT_EQ(&copy->GetValueStrings(), &source->GetValueStrings());
    EXPECT_EQ(&copy->GetEditStrings(), &source->GetEditStrings());
    EXPECT_EQ(copy->ValueList(), (QStringList{"x", "y"}));
    source->SetValueArray({"z"});
    EXPECT_EQ(Shown(*copy, 0), "z");
}

TEST_F(EntryTypes, Images)
{
    TTypeParam boolParams = Param("b", etBool);
    TEntryType *plainBool = TEntryType::Add(set, boolParams);
    // The image index is the icon index plus the value, here 10 + 1 = 11 for true. Without an icon
    // index the boolean images start at 4, giving 4 for false and 5 for true.
    boolParams.IconIndex = 10;
    boolParams.IconName = "Lampe";
    TEntryType *iconBool = TEntryType::Add(set, boolParams);
    EXPECT_EQ(plainBool->ImageIndex(true), 5);
    EXPECT_EQ(plainBool->ImageIndex(false), 4);
    EXPECT_EQ(iconBool->ImageIndex(true), 11);
    EXPECT_EQ(plainBool->ImageName(true), "Checked");
    EXPECT_EQ(iconBool->ImageName(false), "Lampe_Unchecked");

    TEntryType *path = TEntryType::Add(set, Param("p", etPath));
    EXPECT_EQ(path->ImageIndex(QVariant()), 1);
    const QStringList names{path->ImageName("datei"), path->ImageName(0), path->ImageName(1),
                            path->ImageName(2), path->ImageName(3)};
    EXPECT_EQ(names, (QStringList{"Ellipse", "Ellipse", "Ellipse_Hot", "Ellipse_Press", ""}));

    TTypeParam listParams = Param("Stufe", etList);
    listParams.IconIndex = 3;
    TEntryType *list = TEntryType::Add(set, listParams);
    EXPECT_EQ(list->ImageIndex(2), 5);
    EXPECT_EQ(list->ImageName(2), "Stufe_2");

    TEntryType *text = TEntryType::Add(set, Param("t", etString));
    EXPECT_EQ(text->ImageIndex("x"), 0);
    EXPECT_EQ(text->ImageName("x"), "t");
}

TEST_F(EntryTypes, ErrorTypeIsAlwaysMissingInDarkRed)
{
    TEntryType *type = TEntryType::Add(set, Param("Spalte9", etNone));
    // A value is present and still counts as missing; unlike the choice list, this type needs no
    // loErrEmpty for that.
    EXPECT_TRUE(type->IsMissing(1));
    EXPECT_EQ(type->EmptyText(), "Spalte oder Datentyp für \"Spalte9\" unbekannt");
    EXPECT_EQ(type->Color(), QColor(0x80, 0, 0));
    EXPECT_FALSE(type->CanEdit(nullptr));
}

TEST_F(EntryTypes, OnlyEditTypesFromStringOnAreEditable)
{
    for (TEditType editType : {etNone, etPosition, etPrimary})
        EXPECT_FALSE(TEntryType::Add(set, Param("f", editType))->CanEdit(nullptr)) << int(editType);
    TEntryType *text = TEntryType::Add(set, Param("f", etString));
    EXPECT_TRUE(text->CanEdit(nullptr));
    // A handler on the type can withdraw the permission that its edit type grants.
    text->OnCanEdit = [](TEntry *) { return false; };
    EXPECT_FALSE(text->CanEdit(nullptr));
}

TEST(EntryTypeSets, NamesAndTheTypeBase)
{
    // First throws on an empty base, with the index 0 in the message, whereas FindSet returns null
    // for an unknown id.
    TEntryTypeBase base;
    EXPECT_EQ(Caught<EListError>([&] { base.First(); }).message(),
              "Listenindex außerhalb des gültigen Bereichs (0)");
    TEntryTypeSet *rows = base.Add(std::make_unique<TEntryTypeSet>("Zeilen", 1));
    TEntryTypeSet *pictures = base.Add(std::make_unique<TEntryTypeSet>("Bilder", "Bild", "Bilder", 2));
    // Add accepts repeated names and ids. This set repeats the name of the first and the next one
    // its id, and both lookups still return the set added first.
    base.Add(std::make_unique<TEntryTypeSet>("Zeilen", 3));
    base.Add(std::make_unique<TEntryTypeSet>("Andere", 1));
    EXPECT_EQ(base.First(), rows);
    EXPECT_EQ(base.FindSet(1), rows);
    EXPECT_EQ(base.FindSet("Zeilen"), rows);
    EXPECT_EQ(base.FindSet(2), pictures);
    EXPECT_EQ(base.FindSet(9), nullptr);
    EXPECT_EQ(rows->DataSetName(quOne), "Datensatz");
    EXPECT_EQ(rows->DataSetName(quSel), "Datensätze");
    EXPECT_EQ(pictures->DataSetName(quAll), "Bilder");
    EXPECT_EQ(pictures->DataSetName(quNone), "Bild");
}

} // namespace
