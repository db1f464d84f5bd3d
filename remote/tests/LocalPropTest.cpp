/*
 * Checks the two parts the exchange of texts rests on: TProp, turned into lines and back, and
 * TResStrings, the table of texts by identifier. The table is searched both ways, by identifier
 * with Find and by string with FindResId, which goes by the string's buffer and not by its
 * wording. That is why equal texts are made here with QString::fromUtf8 or from pointer and
 * length: such copies have their own buffer, while a plain copy of a QString shares it.
 */
#include "foundation/base/Exceptions.h"
#include "remote/Local.Prop.h"
#include "remote/Local.ResStrings.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

using Local::TProp;
using Local::TResStrings;

namespace {
// Holds texts with an identifier beside texts with 0, both among the fixed fields and among the
// lines.
TProp Sample()
{
    TProp prop;
    prop.App = QStringLiteral("Morvellant");
    prop.Local = QStringLiteral("7");
    prop.Modul = QStringLiteral("FormMain");
    prop.Name = QStringLiteral("LabelForce");
    prop.Class = QStringLiteral("QLabel");
    prop.Capt = QStringLiteral("Kraft");
    prop.CaptID = 12;
    prop.Hint = QStringLiteral("Die größte Kraft");
    prop.HintID = 0;
    prop.Lines = {{QStringLiteral("N"), 3}, {QStringLiteral("kN"), 0}};
    return prop;
}
} // namespace

TEST(LocalProp, WritesTheFieldsThenEachLineWithItsIdentifier)
{
    // The old content must vanish: writing replaces the list and does not append to it.
    QStringList lines{QStringLiteral("left over")};
    Sample().SetDdeLines(lines);
    // Nine fixed fields and two pairs make 13 lines.
    EXPECT_EQ(lines, (QStringList{"Morvellant", "7", "FormMain", "LabelForce", "QLabel", "Kraft", "12",
                                  "Die größte Kraft", "0", "N", "3", "kN", "0"}));
}

TEST(LocalProp, LineBreaksInATextAreSentAsBlanks)
{
    TProp prop = Sample();
    prop.Capt = QStringLiteral("Größte\nKraft");
    // "\r\n" is one break and gives one blank, not two.
    prop.Lines = {{QStringLiteral("a\r\nb"), 1}};
    QStringList lines;
    prop.SetDdeLines(lines);
    // Nine fields and one pair. A break left in a text could make one field look like two and
    // shift those behind it.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.at(5), "Größte Kraft");
    EXPECT_EQ(lines.at(9), "a b");
}

TEST(LocalProp, ReadsBackWhatItWrote)
{
    QStringList lines;
    Sample().SetDdeLines(lines);
    TProp read;
    read.GetDdeLines(lines);
    const TProp sample = Sample();
    EXPECT_EQ(read.App, sample.App);
    EXPECT_EQ(read.Modul, sample.Modul);
    EXPECT_EQ(read.Class, sample.Class);
    EXPECT_EQ(read.Capt, sample.Capt);
    EXPECT_EQ(read.CaptID, 12);
    EXPECT_EQ(read.Hint, sample.Hint);
    // Compares the identifiers of the lines as well as their texts.
    EXPECT_EQ(read.Lines, sample.Lines);
}

TEST(LocalProp, ReadingClearsFirstAndTakesWhatLinesThereAre)
{
    // Lines is the input, the rest what must be read from it.
    struct Case
    {
        QStringList Lines;
        QString Name;
        QString Capt;
        int CaptID;
        QString Hint;
        qsizetype LineCount;
    };
    const Case cases[] = {
        {{"App", "7", "Form", "Name"}, "Name", "", 0, "", 0},
        {{"App", "7", "Form", "Name", "QLabel", "Text", "4"}, "Name", "Text", 4, "", 0},
        {{"App", "7", "Form", "Name", "QLabel", "Text", "4", "Hinweis", "5"},
         "Name",
         "Text",
         4,
         "Hinweis",
         0},
        // A last text line without its identifier is dropped.
        {{"App", "7", "Form", "Name", "QLabel", "Text", "4", "Hinweis", "5", "a", "1", "b"},
         "Name",
         "Text",
         4,
         "Hinweis",
         1},
        {{"App"}, "", "", 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Lines.join(QLatin1Char('|')).toStdString());
        // Starts with a filled record, so a field that the input lacks shows whether it was
        // cleared or kept its old value.
        TProp prop = Sample();
        prop.GetDdeLines(c.Lines);
        EXPECT_EQ(prop.Name, c.Name);
        EXPECT_EQ(prop.Capt, c.Capt);
        EXPECT_EQ(prop.CaptID, c.CaptID);
        EXPECT_EQ(prop.Hint, c.Hint);
        // The cases with a hint all give it the identifier 5; without a hint it must be 0.
        EXPECT_EQ(prop.HintID, c.Hint.isEmpty() ? 0 : 5);
        EXPECT_EQ(prop.Lines.size(), c.LineCount);
    }
}

TEST(LocalProp, AnIdentifierThatIsNoNumberIsRefused)
{
    // Once the caption's identifier is a word, once a line's identifier starts with a digit: "1x"
    // is refused and not read as 1.
    for (const QStringList &lines :
         {QStringList{"App", "7", "Form", "Name", "QLabel", "Text", "vier"},
          QStringList{"App", "7", "Form", "Name", "QLabel", "Text", "4", "Hinweis", "5", "a", "1x"}}) {
        TProp prop;
        const EConvertError error = Caught<EConvertError>([&] { prop.GetDdeLines(lines); });
        EXPECT_TRUE(error.message().contains(QStringLiteral("keine gültige Text-Kennung")))
            << error.message().toStdString();
    }
}

TEST(LocalResStrings, GrowsWithoutGapsBelowAndAbove)
{
    TResStrings table;
    // Starts in the middle at 5, then grows down to 2, up to 8 and is asked for 0.
    table.Insert(5, QStringLiteral("fünf"));
    table.Insert(2, QStringLiteral("zwei"));
    table.Insert(8, QStringLiteral("acht"));
    table.Insert(0, QStringLiteral("null"));
    // Index 0 stays empty although a text was offered for it, because 0 stands for no identifier.
    // Gaps and the 9 above the highest entry read as empty too.
    const QString expected[] = {"", "", "zwei", "", "", "fünf", "", "", "acht", ""};
    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(table.Find(id), expected[id]) << id;
    table.Clear();
    EXPECT_EQ(table.Find(5), QString());
}

TEST(LocalResStrings, OnlyTheIdentifiersOfTheProgramsStringsAreTaken)
{
    // Accepted are 1 to 65535; the cases hold both ends, their neighbours 0 and 65536, and both
    // limits of int. The lowest int is written as a difference because 2147483648 does not fit an
    // int.
    const struct
    {
        int Id;
        bool Taken;
    } cases[] = {{-2, false},        {2147483647, false}, {-2147483647 - 1, false},
                 {100000000, false}, {65536, false},      {0, false},
                 {1, true},          {65535, true}};
    TResStrings table;
    for (const auto &c : cases) {
        const QString text = QStringLiteral("Text %1").arg(c.Id);
        EXPECT_EQ(table.Insert(c.Id, text), c.Taken) << c.Id;
        EXPECT_EQ(table.Find(c.Id), c.Taken ? text : QString()) << c.Id;
        // This constructor copies the characters, so the wording is equal but the buffer is
        // another.
        const QString sameWording(text.constData(), text.size());
        EXPECT_EQ(table.FindResId(sameWording), 0) << "an equal wording is not the table's string: " << c.Id;
    }
    // Find hands out the entry's own string, which leads back to its identifier.
    EXPECT_EQ(table.FindResId(table.Find(65535)), 65535);
    EXPECT_EQ(table.FindResId(table.Find(1)), 1);
}

TEST(LocalResStrings, KnowsATextByTheStringItselfNotByItsWording)
{
    TResStrings table;
    const QString fromTool = QStringLiteral("Kraft");
    table.Insert(3, fromTool);
    // A copy shares the buffer, as a control's text does after it was set from the table.
    const QString shown = fromTool;
    EXPECT_EQ(table.FindResId(shown), 3);
    EXPECT_EQ(table.FindResId(QString::fromUtf8("Kraft")), 0);
    // A null string belongs to no identifier.
    EXPECT_EQ(table.FindResId(QString()), 0);

    // The same wording under a second identifier stays apart.
    const QString second = QString::fromUtf8("Kraft");
    // Two identifiers may have equal wording; each is found by its own string.
    table.Insert(4, second);
    EXPECT_EQ(table.FindResId(fromTool), 3);
    EXPECT_EQ(table.FindResId(second), 4);
}

TEST(LocalResStrings, NewWordingKeepsTheFormerStringKnown)
{
    TResStrings table;
    const QString old = QStringLiteral("Kraft");
    table.Insert(7, old);
    const QString same = QString::fromUtf8("Kraft");
    // Equal wording does not replace the entry, so elements that show the first string stay
    // recognised.
    table.Insert(7, same);
    EXPECT_EQ(table.FindResId(old), 7);
    EXPECT_EQ(table.FindResId(same), 0) << "the same wording leaves the entry's string";

    table.Insert(7, QStringLiteral("Force"));
    EXPECT_EQ(table.Find(7), "Force");
    // The replaced string still leads to 7. This lets an element that shows the old text be
    // matched with the new one.
    EXPECT_EQ(table.FindResId(old), 7);
    EXPECT_EQ(table.FindResId(table.Find(7)), 7);
    // Clearing forgets the former strings together with the current ones.
    table.Clear();
    EXPECT_EQ(table.FindResId(old), 0);
}
