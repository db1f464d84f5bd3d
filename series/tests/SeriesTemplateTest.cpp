/*
 * Checks that series templates survive loading and saving in both file forms, the XML form and the
 * tagged form for the extension "qzr". TTemplate::Create() chooses the form from the path,
 * LoadFile() reads the content, and SaveFile() writes the rule, points and report settings back.
 * Most checks therefore save with one object and load with a fresh one, so that nothing left in
 * memory can stand in for the file. Where the exact text matters, the tests read and write the raw
 * bytes themselves.
 */
#include "series/Series.Template.h"

#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "series/Series.Template.Tag.h"
#include "series/Series.Template.XML.h"
#include "series/tests/SeriesSample.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened is recorded as a failure but does not stop the test; the result is
// then an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Replaces existing content. The file is closed on return, so the bytes are written out before a
// template loads them.
void WriteAll(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

PPunkt Point(const QString &title, TPointType type, bool manual = false, const QString &key = {})
{
    return TPunkt::Create(key, title, QString(), type, TemplateRulePoint(richtTutF), manual, false, TLimit());
}

class SeriesTemplate : public testing::Test
{
protected:
    void SetUp() override { TPunkt::CreateOwnerList(); }
    void TearDown() override { TPunkt::FreeOwnerList(); }

    // Goes through a new template object each time, so the values returned come from the file and
    // the defaults alone.
    static std::unique_ptr<ITemplate> Loaded(const QString &path)
    {
        std::unique_ptr<ITemplate> loaded = TTemplate::Create(path);
        loaded->LoadFile(path);
        return loaded;
    }

    TSampleFolder folder;
};

} // namespace

// The extension is compared without regard to case and as a whole: "a.QZR" is tagged, "a.qzrx" is
// not. Any other name, even an empty one, gives the other form, and each new template already has
// a rule of the default standard.
TEST_F(SeriesTemplate, TheExtensionPicksTheForm)
{
    struct Case
    {
        const char *name;
        bool tagged;
    } cases[] = {{"a.qzr", true}, {"a.QZR", true}, {"a.qzrx", false}, {"a.txt", false}, {"", false}};
    for (const Case &c : cases) {
        const std::unique_ptr<ITemplate> made = TTemplate::Create(QString::fromLatin1(c.name));
        EXPECT_EQ(dynamic_cast<TTagTemplate *>(made.get()) != nullptr, c.tagged) << c.name;
        ASSERT_TRUE(made->GetRule()) << c.name;
        EXPECT_EQ(made->GetRule()->Richtlinie(), DefaultStandard());
    }
}

TEST_F(SeriesTemplate, AMissingXmlTemplateKeepsItsContentAndIsCreatedByTheFirstSave)
{
    const QString path = folder.Path(QStringLiteral("neu.qzrx"));
    std::unique_ptr<ITemplate> made = TTemplate::Create(path);
    made->Punkte().Add(Point(QStringLiteral("Schließkante"), ptGap_200_500));
    // Loading a path without a file does not throw. It takes over the path as the work file name
    // and leaves the point added before in place; a load that cleared the list first would show as
    // a count of 0.
    made->LoadFile(path);
    EXPECT_EQ(made->WorkFileName(), path);
    EXPECT_EQ(made->Punkte().Count(), 1) << "nothing was read";
    ASSERT_FALSE(QFile::exists(path));
    made->SaveFile(made->WorkFileName());
    ASSERT_TRUE(QFile::exists(path));

    const std::unique_ptr<ITemplate> again = Loaded(path);
    ASSERT_EQ(again->Punkte().Count(), 1);
    EXPECT_EQ(again->Punkte()[0]->Messpunkt(), "Schließkante");
    EXPECT_EQ(again->Punkte()[0]->PointType(), ptGap_200_500);
}

TEST_F(SeriesTemplate, SavingOverAnXmlTemplateKeepsWhatTheProgramDoesNotKnow)
{
    const QString path = folder.Path(QStringLiteral("fremd.qzrx"));
    // Owner, Shift, Color and the Extra element are the parts the program does not know. The
    // points cover the forms of a limit: a number, a known name, an unknown name and none at all.
    WriteAll(path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<Profile Owner=\"Werk 2\">\n"
             "\t<Inspection Guideline=\"5\" Tester=\"Meier\" Customer=\"Bahn &amp; Co\" Shift=\"Nacht\"/>\n"
             "\t<Points Readonly=\"true\">\n"
             "\t\t<Point Name=\"A\" Title=\"Eins\" Limit=\"2\" Color=\"rot\"/>\n"
             "\t\t<Point Name=\"B\" Title=\"Zwei\" Limit=\"gap_200_500\" Manual=\"true\"/>\n"
             "\t\t<Point Name=\"C\" Title=\"Drei\" Limit=\"weit_weg\"/>\n"
             "\t\t<Point Name=\"D\" Title=\"Vier\"/>\n"
             "\t\t<Point Name=\"E\" Title=\"Fünf\"/>\n"
             "\t</Points>\n"
             "\t<Report Layout=\"4Lines\" Routing=\"Begleit.htm\"/>\n"
             "\t<Extra Wert=\"1\">bleibt</Extra>\n"
             "\t<Remark>Bitte prüfen</Remark>\n"
             "</Profile>\n");
    const std::unique_ptr<ITemplate> loaded = Loaded(path);
    ASSERT_EQ(loaded->GetRule()->Richtlinie(), TRichtlinie(5));
    EXPECT_EQ(loaded->GetRule()->Prop.Bas.Kunde.ToString(), "Bahn & Co");
    EXPECT_EQ(loaded->GetRule()->Bemerkung, "Bitte prüfen");
    EXPECT_TRUE(loaded->GetNoEditPunkte());
    // The layout "4Lines" is read as repAll. The standard layout repSingle is expressed by leaving
    // the attribute out, as the save further down shows.
    EXPECT_EQ(loaded->GetReportType(), repAll);
    EXPECT_EQ(loaded->GetRouting(), "Begleit.htm");
    const TPunkteList &points = loaded->Punkte();
    ASSERT_EQ(points.Count(), 5);
    // A number is an index into the point types of the template's own standard, here standard 5,
    // so the expected type is looked up there and not written as a constant.
    EXPECT_EQ(points[0]->PointType(), TemplateRulePoint(TRichtlinie(5))->TypeFromIndex(2)) << "an index";
    EXPECT_EQ(points[1]->PointType(), ptGap_200_500);
    EXPECT_TRUE(points[1]->Manuell());
    EXPECT_EQ(points[2]->PointType(), ptNone) << "an unknown name";
    EXPECT_EQ(points[3]->PointType(), ptNone) << "no limit";

    // Five points shrink to three.
    TPunkteList three;
    for (int k = 0; k < 3; ++k)
        three.Add(points[k]);
    loaded->Punkte().Assign(three, true);
    loaded->SetReportType(repSingle);
    loaded->SaveFile(path);
    const QByteArray text = ReadAll(path);
    // The space after the name keeps the enclosing "<Points" element out of the count.
    EXPECT_EQ(text.count("<Point "), 3) << text.toStdString();
    for (const char *kept :
         {"Owner=\"Werk 2\"", "Shift=\"Nacht\"", "Color=\"rot\"", "<Extra Wert=\"1\">bleibt</Extra>"})
        EXPECT_TRUE(text.contains(kept)) << kept;
    EXPECT_FALSE(text.contains("Layout=")) << "the standard layout has no attribute";
    // The title of the fourth point: its element has to leave the file together with the point,
    // although unknown content is kept.
    EXPECT_FALSE(text.contains("Vier"));

    const std::unique_ptr<ITemplate> again = Loaded(path);
    ASSERT_EQ(again->Punkte().Count(), 3);
    EXPECT_EQ(again->Punkte()[2]->Messpunkt(), "Drei");
    EXPECT_EQ(again->GetReportType(), repSingle);
}

TEST_F(SeriesTemplate, TheRemarkElementGoesWhenTheRemarkIsEmptied)
{
    const QString path = folder.Path(QStringLiteral("bemerkung.qzrx"));
    std::unique_ptr<ITemplate> made = TTemplate::Create(path);
    // Angle brackets and the ampersand have a meaning in XML, so the text comes back unchanged
    // only if it is escaped on saving and unescaped on loading.
    made->GetRule()->Bemerkung = QStringLiteral("Türen <alle> prüfen & notieren");
    made->SaveFile(path);
    EXPECT_EQ(Loaded(path)->GetRule()->Bemerkung, "Türen <alle> prüfen & notieren");
    made->GetRule()->Bemerkung.clear();
    // Saves over the file that still holds the remark, so the element has to be removed and not
    // just left unwritten.
    made->SaveFile(path);
    EXPECT_FALSE(ReadAll(path).contains("Remark"));
    EXPECT_TRUE(Loaded(path)->GetRule()->Bemerkung.isEmpty());
}

TEST_F(SeriesTemplate, AnXmlTemplateThatIsNoXmlIsReported)
{
    const QString path = folder.Path(QStringLiteral("kaputt.qzrx"));
    // Both elements are left open, so the parser fails at the end of the text. The failed load
    // must throw and must not write to the file.
    WriteAll(path, "<Profile><Points>");
    std::unique_ptr<ITemplate> made = TTemplate::Create(path);
    EXPECT_THROW(made->LoadFile(path), Exception);
    EXPECT_EQ(ReadAll(path), "<Profile><Points>") << "the file stays as it was";
}

TEST_F(SeriesTemplate, ATaggedTemplateKeepsReportTypePointsAndTextsInItsCodePage)
{
    for (TReportType type : {repSingle, repAll, repUser}) {
        SCOPED_TRACE(int(type));
        // Each report type gets its own file, so no pass of the loop can read what an earlier one
        // has saved.
        const QString path = folder.Path(QStringLiteral("alt%1.qzr").arg(int(type)));
        std::unique_ptr<ITemplate> made = TTemplate::Create(path);
        // The rule is set before the remark because the remark is stored in it; a rule set later
        // would replace the text.
        made->SetRule(SeriesRule(richtTutF, 0));
        made->GetRule()->Bemerkung = QStringLiteral("Größe prüfen");
        made->SetReportType(type);
        made->SetNoEditPunkte(type == repAll);
        made->SetRouting(QStringLiteral("Begleitzettel ü.htm"));
        made->Punkte().Add(
            Point(QStringLiteral("Schließkante öffnen"), ptGap_200_500, true, QStringLiteral("K1")));
        made->Punkte().Add(TPunkt::Create()); // blank: not stored
        made->Punkte().Add(Point(QStringLiteral("Fläche"), ptGab_GT_500));
        made->SaveFile(path);
        // In this code page ö and ß are one byte each, F6 and DF; UTF-8 would need two for each.
        // The literal is split because the "e" would otherwise be read as a further hex digit of
        // \xDF.
        EXPECT_TRUE(ReadAll(path).contains("Gr\xF6\xDF"
                                           "e"))
            << "Windows-1252";

        const std::unique_ptr<ITemplate> loaded = Loaded(path);
        EXPECT_EQ(loaded->GetReportType(), type);
        EXPECT_EQ(loaded->GetNoEditPunkte(), type == repAll);
        EXPECT_EQ(loaded->GetRouting(), "Begleitzettel ü.htm");
        EXPECT_EQ(loaded->GetRule()->Richtlinie(), richtTutF);
        EXPECT_EQ(loaded->GetRule()->Bemerkung, "Größe prüfen");
        // Three points were added and the blank one is dropped, so "Fläche" moves up from index 2
        // to 1.
        ASSERT_EQ(loaded->Punkte().Count(), 2);
        const TPunkt &first = *loaded->Punkte()[0];
        EXPECT_EQ(first.Messpunkt(), "Schließkante öffnen");
        EXPECT_EQ(first.Name(), "K1");
        EXPECT_TRUE(first.Manuell());
        EXPECT_EQ(first.PointType(), ptGap_200_500);
        EXPECT_EQ(loaded->Punkte()[1]->PointType(), ptGab_GT_500);
        // The point was created without a key, and the load does not make one up.
        EXPECT_TRUE(loaded->Punkte()[1]->Name().isEmpty());
    }
}
