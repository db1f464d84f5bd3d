/*
 * Exercises writing a measurement to an XML document and reading it back, including updates in
 * place, refused input and failed saves. A typical test fills a TDoc, saves it into a temporary
 * directory and loads the file into a second TDoc, so that what is compared has really passed
 * through the file. Several tests edit the saved bytes in between to imitate other programs, other
 * format versions or damage. Whether a save merges into the document on disk or writes a new one
 * depends on the target being the TDoc's current work file, so the order of loads and saves is
 * part of what is tested.
 */
#include "foundation/base/DebugFlags.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/tests/ErrorChain.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasCompare.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/Caught.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using MeasSample::FileBytes;
using MeasSample::PutFile;

namespace {

// A file with its rows, as the measurement document holds them.
struct TDoc
{
    // The file object gets the address of the rows of the same TDoc and fills them on a later
    // load, so a TDoc has to stay in place as long as its file is used.
    explicit TDoc(TRichtlinie standard = richtNil) : file(standard, &rows) {}
    // Dereferences without a check, so a caller that cannot be sure of a rule after a load tests
    // file.Rule() first, as ExpectSameMeasurement does.
    TRule &rule() { return *file.Rule(); }

    // Declared before file because members are built in this order and destroyed in reverse: the
    // rows exist before file is handed their address and outlive it.
    TRows rows;
    TXmlFile file;
};

// The test framework builds a fresh fixture for each test, so files saved under the same name in
// two tests do not meet.
class XmlFile : public testing::Test
{
protected:
    QString Path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // A saved sample measurement of rows rows.
    QString Saved(TDoc &doc, int rows = 3, const QString &name = QStringLiteral("m.qzdx"))
    {
        // Fills the document before saving and leaves path as its work file, so a second save of
        // doc to the same path is an update. Two calls with the default name in one test hit the
        // same file.
        MeasSample::Fill(doc.file, doc.rows, rows, 300);
        const QString path = Path(name);
        doc.file.SaveFile(path);
        return path;
    }

    // Removes the directory with its contents when the fixture is destroyed, also after a failed
    // test.
    QTemporaryDir dir;
};

// The message of what a load raised, empty when it raised nothing.
QString LoadMessage(TDoc &doc, const QString &path)
{
    // An empty result also covers loads that raise nothing and merely set LoadError, so callers
    // check that as well. Exceptions of other types pass through and fail the test.
    try {
        doc.file.LoadFile(path);
    } catch (const EMorvellant &e) {
        return e.message();
    }
    return QString();
}

// What the XML file keeps beyond what both formats keep: the extended properties and the link.
void ExpectSameMeasurement(TDoc &a, TDoc &b)
{
    // ASSERT leaves this helper, not the calling test, but that is enough to keep b.rule() below
    // from dereferencing null.
    ASSERT_NE(b.file.Rule(), nullptr);
    // The arguments are rules, not TDocs, so this picks the overload for rules and does not call
    // itself.
    ExpectSameMeasurement(a.rule(), b.rule());
    EXPECT_EQ(a.rule().PropX.Description, b.rule().PropX.Description);
    EXPECT_EQ(a.rule().PropX.ScanCode, b.rule().PropX.ScanCode);
    EXPECT_EQ(a.rule().PropX.SerialNumber, b.rule().PropX.SerialNumber);
    EXPECT_EQ(a.rule().PropX.SensorName, b.rule().PropX.SensorName);
    EXPECT_EQ(a.file.FileInfo().SyncInfo, b.file.FileInfo().SyncInfo);
    ExpectSameRows(a.rows, b.rows);
}

} // namespace

TEST_F(XmlFile, MeasurementOfSeveralRowsRoundTrips)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc, 4);
    // Checked on the document that saved, before anything is loaded: its own FileInfo has to name
    // the format version too.
    EXPECT_EQ(doc.file.FileInfo().FileVers, QStringLiteral("0.3"));

    TDoc back;
    back.file.LoadFile(path);
    EXPECT_EQ(back.file.LoadError(), leOk);
    EXPECT_EQ(back.file.FileInfo().FileApp, QStringLiteral("Morvellant"));
    EXPECT_EQ(back.file.FileInfo().FileVers, QStringLiteral("0.3"));
    EXPECT_EQ(back.file.WorkFileName(), path);
    ExpectSameMeasurement(doc, back);
    // Compress was not set, so the force values must come back without a codec; the next test
    // covers the opposite case.
    EXPECT_EQ(back.rows[0].F().Codec(), cdNone);
}

// Compressed rows hold whole newtons (one force digit is 1 N in the codecs) and travel digits.
TEST_F(XmlFile, CompressedRowsRoundTrip)
{
    TDoc doc(richtKfz1);
    MeasSample::Fill(doc.file, doc.rows, 3, 300);
    for (int r = 0; r < doc.rows.Count(); ++r) {
        TFileRow &force = doc.rows[r].F();
        // Without rounding, the fractions would be lost in packing and the comparison at the end
        // would fail. Halves go away from zero, so 12.5 becomes 13.
        for (int i = 0; i < force.Len(); ++i)
            force.Put(i, std::round(force.Get(i)));
    }
    doc.file.FileInfo().Compress = true;
    const QString path = Path(QStringLiteral("packed.qzdx"));
    doc.file.SaveFile(path);
    // Together with the codec check after the load, this proves that the values really travelled
    // packed; equal values alone would also result from plain text.
    EXPECT_TRUE(FileBytes(path).contains(R"(type="bin/base64")"));
    TDoc back;
    back.file.LoadFile(path);
    EXPECT_NE(back.rows[0].F().Codec(), cdNone);
    ExpectSameMeasurement(doc, back);
}

// The first hour of a day is a time like any other, for the rows and for the measurement itself.
TEST_F(XmlFile, TimesInTheFirstHourOfTheDayAreKept)
{
    TDoc doc(richtKfz1);
    MeasSample::Fill(doc.file, doc.rows, 2, 300);
    // A day number with the time as its fraction: 30 * 60 + 15 = 1815 seconds, and 1815 / 86400 is
    // about 0.021 of a day, which is 00:30:15.
    doc.rule().Prop.Bas.Zeitpunkt = 45430.0 + (30 * 60 + 15) / 86400.0;
    const QString path = Path(QStringLiteral("night.qzdx"));
    doc.file.SaveFile(path);
    EXPECT_TRUE(FileBytes(path).contains(R"(date="2024-05-17" time="00:30:15.420")"));

    TDoc back;
    back.file.LoadFile(path);
    const TZeit &zeit = back.rule().Sen[0].Ergebnis.Zeitpunkt;
    EXPECT_EQ(zeit.Stunde, 0);
    EXPECT_EQ(zeit.Minute, 30);
    EXPECT_EQ(zeit.Sekunde, 15);
    // Ticks are hundredths of a second: 42 here is the .420 in the text checked above.
    EXPECT_EQ(zeit.Ticker, 42);
    // Compared with a tolerance of a few units in the last place, since the fraction of a day has
    // no exact binary form and has gone through text.
    EXPECT_DOUBLE_EQ(back.rule().Prop.Bas.Zeitpunkt, doc.rule().Prop.Bas.Zeitpunkt);
}

TEST_F(XmlFile, NewDocumentWritesOnlyWhatTheMeasurementHas)
{
    // MeasSample::Fill is left out on purpose here: the rule stays as constructed, so elements for
    // a note, an operator or a box have nothing to hold.
    TDoc doc(richtKfz1);
    TRow &row = doc.rows.Add();
    TRowData data;
    // The first entry is the step between samples in seconds, so 0.004 corresponds to a rate of
    // 250 samples per second.
    data.Form = {0.004, puNewton, cdNone, Discrete, 1, 1.0, 0.0};
    data.Pack = MeasSample::ForceDigits(0, 100);
    row.SetData_F(data);
    const QString path = Path(QStringLiteral("bare.qzdx"));
    doc.file.SaveFile(path);

    const QByteArray xml = FileBytes(path);
    // The three bytes in front are the UTF-8 byte order mark, which has to precede the XML
    // declaration.
    EXPECT_TRUE(xml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_TRUE(xml.contains(R"(file_version="0.3" application="Morvellant")"));
    EXPECT_TRUE(xml.contains(R"(locale="en" timezone="GMT" date_time_format="ISO-8601")"));
    EXPECT_TRUE(xml.contains("QZ.Measuring.xsd"));
    // The names are given without their end so that they match with or without attributes. The
    // last one is the attribute that an update adds to documents of another program; a new
    // document of our own must not carry it.
    for (const char *absent : {"<Note", "<UnitUnderTest", "<SyncInfo", "<Operator", "<Box", "morvellant="})
        EXPECT_FALSE(xml.contains(absent)) << absent;
    EXPECT_EQ(xml.count("<Values"), 1); // no travel values, no travel channel
    EXPECT_EQ(xml.count("<SingleMeasurement"), 1);
    EXPECT_TRUE(xml.contains("<Device"));
}

// An older box interleaves one travel sample after every three force samples: after a save and
// reload both curves keep their values on the force channel's time axis.
TEST_F(XmlFile, InterleavedRowsKeepTheirTimeAxis)
{
    TDoc doc(richtKfz1);
    TRowData data;
    // With a ratio of 3, the twelve numbers fall into groups of four: 16, 32, 48 are force and 256
    // is travel, then 64, 80, 96 and 512, then 112, 128, 144 and 768.
    data.Form = {0.004, puNewton, cdNone, Interleaved, 3, 1.0, 0.0};
    data.Pack = {16, 32, 48, 256, 64, 80, 96, 512, 112, 128, 144, 768};
    TRow &row = doc.rows.Add();
    row.SetData_F(data);
    // The same packet feeds the second channel; the changed unit is what marks it as travel.
    data.Form.Physic = puMeter;
    row.SetData_S(data);
    ASSERT_EQ(row.F().Len(), 9);
    // The packet has three travel samples, yet the channel reports nine: it is laid out on the
    // force channel's axis, one value per force sample.
    ASSERT_EQ(row.S()->Len(), 9);
    const QString path = Path(QStringLiteral("interleaved.qzdx"));
    doc.file.SaveFile(path);
    TDoc back;
    back.file.LoadFile(path);
    ExpectSameRows(doc.rows, back.rows);
    // Time 0.02 is five steps of 0.004, so it lies at index 5, the last force sample of the second
    // group.
    EXPECT_EQ(back.rows[0].F().Value(0.02), row.F().Value(0.02));
    EXPECT_EQ(back.rows[0].S()->Value(0.02), row.S()->Value(0.02));
}

// A door or gate measurement keeps its drive, which the file carries as the serial number, even
// when the unit under test has no name.
TEST_F(XmlFile, DriveOfADoorMeasurementSurvives)
{
    // Nothing but the drive is filled in, so the unit under test has no name that could cause its
    // element to be written.
    TDoc doc(richtTutX);
    doc.rule().Prop.Tut.Antrieb = string64(QStringLiteral("Antrieb X-200"));
    const QString path = Path(QStringLiteral("door.qzdx"));
    doc.file.SaveFile(path);
    TDoc back;
    back.file.LoadFile(path);
    EXPECT_EQ(back.rule().Prop.Tut.Antrieb.ToString(), QStringLiteral("Antrieb X-200"));
    // The saving document had set the drive alone; the load hands the one attribute to both
    // fields.
    EXPECT_EQ(back.rule().PropX.SerialNumber, QStringLiteral("Antrieb X-200"));
}

// A firmware that differs from the first box's only before its build is kept as well.
// Box values are stored in the force unit of the file's standard: pound-force standards too.
TEST_F(XmlFile, BoxDataOfEverySlotIsKept)
{
    for (const TRichtlinie standard : {richtKfz1, richtApta}) {
        SCOPED_TRACE(StandardName(standard).toStdString());
        TDoc doc(standard);
        MeasSample::Fill(doc.file, doc.rows, 3, 50);
        // Slot 2 is made to differ from the first box in version, serial number, standard and
        // calibration date, so a reader that took these from the first box would fail the
        // comparison below.
        TSenItem &third = doc.rule().Sen[2];
        third.Info.Version.SoftMinor = 6;
        third.Info.Version.BoxID.SNr = 568;
        third.Ergebnis.Messtyp.Richtlinie = richtKfz2;
        third.Ergebnis.CalDate = {2023, 12, 1};
        // Values count sixteen to the newton: 32000 / 16 = 2000 N.
        third.Resultat.Values[0] = 32000; // 2000 N: needs more than five digits to come back
        const QString path = Path(QStringLiteral("boxes.qzdx"));
        doc.file.SaveFile(path);
        TDoc back;
        back.file.LoadFile(path);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_TRUE(back.rule().Sen[i] == doc.rule().Sen[i]) << i;
        // An update in place writes them the same way.
        back.rule().Sen[2].Resultat.Values[0] = 16000;
        // back has loaded this path, so the save takes the update route instead of writing a new
        // document. The changed value, 16000 / 16 = 1000 N, must differ from the old one to show
        // that it was written.
        back.file.SaveFile(path);
        TDoc again;
        again.file.LoadFile(path);
        EXPECT_EQ(again.rule().Sen[2].Resultat.Values[0], 16000);
    }
}

// Updating keeps what this format does not know where it stood, and what another program wrote
// stays that program's.
TEST_F(XmlFile, UpdateKeepsForeignContentInItsPlace)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc);
    QByteArray xml = FileBytes(path);
    // Edits the bytes on disk to look like another program's work: a different application name,
    // an unknown attribute, an unknown element with mixed content, and an extra attribute on a
    // known element.
    xml.replace(R"(application="Morvellant")", R"(application="Fremdprogramm" vendor="X")");
    xml.replace("<Overview>", R"(<Overview><Custom level="1">Text <b>fett</b></Custom>)");
    xml.replace("<Device ", R"(<Device extra="ja" )");
    PutFile(path, xml);

    TDoc edit;
    // Loading the altered file makes it the work file of edit, which is what turns the save below
    // into an update.
    edit.file.LoadFile(path);
    ASSERT_EQ(edit.file.LoadError(), leOk);
    edit.rule().Prop.Bas.Pruefer = string64(QStringLiteral("Neu"));
    // An emptied note must remove the existing element, not merely leave it unwritten; the check
    // for "<Note" below depends on this.
    edit.rule().Bemerkung.clear();
    edit.file.SaveFile(path);

    const QByteArray updated = FileBytes(path);
    EXPECT_TRUE(updated.contains(R"(application="Fremdprogramm" vendor="X")"));
    // The foreign application name stays, and our own program signs in a separate attribute.
    EXPECT_TRUE(updated.contains(R"(morvellant=")"));
    EXPECT_TRUE(updated.contains(R"(<Custom level="1">Text )"));
    EXPECT_TRUE(updated.contains("<b>fett</b>"));
    // A missing element would give index -1, but the checks above have already established that
    // Custom is there, so this really compares positions.
    EXPECT_LT(updated.indexOf("<Custom"), updated.indexOf("<CreateDate"));
    EXPECT_TRUE(updated.contains(R"(extra="ja")"));
    EXPECT_TRUE(updated.contains(R"(name="Neu")"));
    EXPECT_FALSE(updated.contains("<Note"));

    TDoc back;
    back.file.LoadFile(path);
    EXPECT_EQ(back.rule().Prop.Bas.Pruefer.ToString(), QStringLiteral("Neu"));
    ExpectSameRows(doc.rows, back.rows);

    // A document of this program names the version that updated it last.
    const QString own = Path(QStringLiteral("own.qzdx"));
    doc.file.SaveFile(own);
    QByteArray older = FileBytes(own);
    // The old version is moved into a dummy attribute so that the tag stays well formed:
    // application_version="1.2" would become application_version="9.99.9" x="1.2".
    older.replace(R"(application_version=")", R"(application_version="9.99.9" x=")");
    PutFile(own, older);
    TDoc again;
    again.file.LoadFile(own);
    again.file.SaveFile(own);
    EXPECT_TRUE(FileBytes(own).contains(QStringLiteral(R"(application="Morvellant" application_version="%1")")
                                            .arg(VersionToStr(ProgramVersion()))
                                            .toUtf8()));
}

TEST_F(XmlFile, SavingUnderAnotherNameWritesANewDocument)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc);
    const QString other = Path(QStringLiteral("other.qzdx"));
    // The target already exists with foreign content, which must be overwritten and not merged,
    // because it is not the work file of edit.
    PutFile(other, "<QZDX file_version=\"0.3\"><Fremd/></QZDX>");
    QByteArray xml = FileBytes(path);
    xml.replace("<Overview>", "<Overview><Fremd/>");
    PutFile(path, xml);

    TDoc edit;
    edit.file.LoadFile(path);
    // The foreign element of the loaded document must not travel along either: a new name gets a
    // document built from the values alone.
    edit.file.SaveFile(other);
    EXPECT_FALSE(FileBytes(other).contains("<Fremd"));
    EXPECT_EQ(edit.file.WorkFileName(), other);
    // other is the work file by now, so this is an update, but of a document that holds nothing
    // foreign.
    edit.file.SaveFile(other);
    EXPECT_FALSE(FileBytes(other).contains("<Fremd"));
    PutFile(other, FileBytes(path)); // the same document under the work file's name: updated in place
    edit.file.SaveFile(other);
    // The element can have come just from the bytes put there a moment ago, so an update starts
    // from what is on disk at the time of the save, not from what was loaded.
    EXPECT_TRUE(FileBytes(other).contains("<Fremd"));
}

// A failed save, new document or update alike, leaves the file on disk as it was; a later save
// writes the values as they are now, not texts left from before the failure.
TEST_F(XmlFile, FailedSaveLeavesThePreviousFileIntact)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc);
    const QString other = Path(QStringLiteral("other.qzdx"));
    PutFile(other, "alt");
    const QByteArray before = FileBytes(path);

    TDoc edit;
    edit.file.LoadFile(path);
    // Changed before the failing saves and looked for after the last one, to show that a failure
    // does not lose or freeze a pending value.
    edit.rows[0].F().Put(0, 99.5);
    // U+0001 is not allowed in XML 1.0, not even escaped, so this note makes the save fail.
    edit.rule().Bemerkung = QStringLiteral("nicht in XML: ") + QChar(1);
    // path is the loaded file and takes the update route; other is written as a new document.
    for (const QString &target : {path, other}) {
        try {
            edit.file.SaveFile(target);
            ADD_FAILURE() << "saved";
        } catch (const EMorvellant &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Datei \""))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(FileBytes(other), "alt");
    // Hidden files are counted too, so a temporary file left behind by a failed save would show up
    // as a third entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // So does a disk that fills up.
    edit.rule().Bemerkung = QStringLiteral("gut");
    {
        // Half the previous size is too little for either document. The limit has to end with this
        // block, since the save further down must succeed.
        const TFileSizeLimit full(before.size() / 2);
        for (const QString &target : {path, other}) {
            const EMorvellant error = Caught<EMorvellant>([&] { edit.file.SaveFile(target); });
            // The chain runs from the general message to the cause, so the joined text must end
            // with the reason of the size limit.
            EXPECT_TRUE(ErrorChain(error).join(QLatin1Char('|')).endsWith(TFileSizeLimit::Reason()))
                << ErrorChain(error).join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(FileBytes(other), "alt");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // With the note valid and the limit gone, the same document object must save normally after
    // four failures.
    edit.file.SaveFile(path);
    TDoc back;
    back.file.LoadFile(path);
    EXPECT_EQ(back.rows[0].F().Get(0), 99.5);
}

// Rows replaced between load and save, with channels whose texts were given and not changed since:
// each row's values are its own, though the document held other texts at their places.
TEST_F(XmlFile, UpdateWritesTheValuesOfReplacedRows)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc, 3);
    TDoc edit;
    edit.file.LoadFile(path);
    const QString first = edit.rows[0].F().GetText();
    const QString third = edit.rows[2].F().GetText();
    edit.rows.Start();
    // The order is reversed on purpose: row 0 gets the text of the third row while the document
    // still has that of the first there. An update that kept texts by position would be caught.
    for (const QString &text : {third, first}) {
        TRow &row = edit.rows.Add();
        // A newly added row starts blank, so unit and time step have to be given along with the
        // text.
        row.F().SetPhysic(puNewton);
        row.F().SetDelta(0.004);
        row.F().SetText(text);
        // Guards the setup: the row has to reach the save just as SetText left it, without its
        // values having been put or read before.
        ASSERT_FALSE(row.F().GetValid());
    }
    edit.rows.Commit();
    edit.file.SaveFile(path);

    TDoc back;
    back.file.LoadFile(path);
    // The document had three rows and now has two, so the update must also drop the surplus one.
    ASSERT_EQ(back.rows.Count(), 2);
    EXPECT_EQ(back.rows[0].F().Profile(), doc.rows[2].F().Profile());
    EXPECT_EQ(back.rows[1].F().Profile(), doc.rows[0].F().Profile());
}

TEST_F(XmlFile, DamagedForeignOrOtherVersionFilesOpenWithTheirLoadError)
{
    TDoc doc(richtKfz1);
    const QString good = Saved(doc);
    const QByteArray xml = FileBytes(good);
    const QByteArray head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // raises separates the two ways of reporting: the leExcept cases throw, the others merely set
    // LoadError. Starting from 0.3, version 1.0 is refused as leToNew, 0.4 is read but marked
    // leNewer, and 0.1 is read as leOk. The binary case passes its length because its first byte
    // is zero and would otherwise end the array at once. The edited cases work on copies, so xml
    // stays intact for the next one.
    const struct
    {
        const char *name;
        QByteArray bytes;
        TLoadError error;
        bool raises;
    } cases[] = {
        {"truncated", xml.left(xml.size() / 2), leExcept, true},
        {"empty", QByteArray(), leEmpty, false},
        {"binary", QByteArray("\x00\x01\x02\xFFQZDX", 9), leFormat, false},
        {"doctype", head + "<!DOCTYPE QZDX [<!ENTITY x \"y\">]><QZDX/>", leExcept, true},
        {"foreign", head + "<Protokoll><Overview/></Protokoll>", leFormat, false},
        {"too new", QByteArray(xml).replace(R"(file_version="0.3")", R"(file_version="1.0")"), leToNew,
         false},
        {"unknown version", QByteArray(xml).replace(R"(file_version="0.3")", R"(file_version="neu")"),
         leFormat, false},
        {"newer", QByteArray(xml).replace(R"(file_version="0.3")", R"(file_version="0.4")"), leNewer, false},
        {"older", QByteArray(xml).replace(R"(file_version="0.3")", R"(file_version="0.1")"), leOk, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + QStringLiteral(".qzdx"));
        PutFile(path, c.bytes);
        // Starts with another standard and two rows, where the good file has richtKfz1 and three,
        // so the row count tells whether the file was read.
        TDoc other(richtBahn);
        MeasSample::Fill(other.file, other.rows, 2, 20);
        const QString message = LoadMessage(other, path);
        EXPECT_EQ(other.file.LoadError(), c.error);
        const QString expected =
            c.raises ? QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(path) : QString();
        EXPECT_EQ(message, expected);
        // A file that is not read leaves what the file held alone.
        if (c.error == leToNew || c.error == leFormat) {
            EXPECT_EQ(other.rule().Richtlinie(), richtBahn);
            EXPECT_EQ(other.rows.Count(), 2);
        }
        // For leEmpty and leExcept nothing is asserted about the contents.
        if (c.error == leNewer || c.error == leOk) {
            EXPECT_EQ(other.rows.Count(), 3);
        }
    }
}

// No text of a number list reads back as a sample that is no finite number, so a list holding one is
// refused at the load, naming the row and the sample; a channel that holds one is not written.
TEST_F(XmlFile, ASampleThatIsNoFiniteNumberIsRefused)
{
    TDoc doc(richtKfz1);
    MeasSample::Fill(doc.file, doc.rows, 2, 20);
    // The odd value 37.0625 is easy to find again in the file. It is the third sample of the
    // second row, which gives the "Messreihe 2" and "Stelle 3" expected below: the message counts
    // both from 1.
    doc.rows[1].F().SetText(QStringLiteral("0\n12.5\n37.0625\n0"));
    const QString path = Path(QStringLiteral("m.qzdx"));
    doc.file.SaveFile(path);
    const QByteArray xml = FileBytes(path);
    // If the value were written differently, the replacement below would change nothing and the
    // load would rightly succeed.
    ASSERT_TRUE(xml.contains("\n37.0625\n"));
    for (const char *sample : {"nan", "inf", "-inf", "NaN", "infinity"}) {
        SCOPED_TRACE(sample);
        PutFile(path, QByteArray(xml).replace("\n37.0625\n", QByteArray("\n") + sample + "\n"));
        TDoc back;
        const auto error = Caught<EMorvellant>([&] { back.file.LoadFile(path); });
        const QStringList chain = ErrorChain(error);
        EXPECT_EQ(chain.first(), QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(path));
        EXPECT_EQ(chain.last(),
                  QStringLiteral("Messreihe 2, Kraftwerte: Der Wert \"%1\" an Stelle 3 ist keine endliche "
                                 "Zahl.")
                      .arg(QString::fromLatin1(sample)));
    }
    // The writing side: Put accepts the value, and the refusal comes when the text for the file is
    // asked for. HUGE_VAL is positive infinity here.
    for (const double sample : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        TRowDecode channel;
        channel.SetPhysic(puNewton);
        channel.SetText(QStringLiteral("1\n2"));
        channel.Put(1, sample);
        EXPECT_THROW(channel.GetStoredText("\n"), ERangeError) << sample;
    }
}

// Attributes that cannot be converted give their defaults; nothing in a document crashes the reader.
TEST_F(XmlFile, BrokenAttributesReadAsTheirDefaults)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc, 2);
    QByteArray xml = FileBytes(path);
    // Fails when the text to be broken is not in the file; otherwise a changed sample could let
    // the test pass without testing anything. Replaces each occurrence, so boxes or rows with
    // equal attributes are affected alike.
    const auto replace = [&xml](const char *from, const char *to) {
        EXPECT_TRUE(xml.contains(from)) << from;
        xml.replace(from, to);
    };
    replace("<Box type", R"(<Box rule="200" type)");
    replace(R"(index="7.1")", R"(index="x.y.z")");
    replace(R"(serial_number="4321.0099.A-1")", R"(serial_number="abcd.efgh")");
    replace(R"(calibration_date="2024-01-15")", R"(calibration_date="2024-13-99")");
    replace(R"(f_max="150")", R"(f_max="1e308")");
    replace(R"(volume="1000")", R"(volume="-70000")");
    replace(R"(auto="Triple")", R"(auto="Zwölffach")");
    replace(R"(box_version="2.5.1.300")", R"(box_version="999.1.1.1")");
    replace(R"(rate="250")", R"(rate="-4")");
    replace(R"(<SyncInfo type="1")", R"(<SyncInfo type="9")");
    PutFile(path, xml);
    TDoc back;
    // Broken attributes are no load error: neither an exception nor a LoadError other than leOk.
    EXPECT_EQ(LoadMessage(back, path), QString());
    EXPECT_EQ(back.file.LoadError(), leOk);
    EXPECT_EQ(back.rows.Count(), 2);
    const TSenItem &slot = back.rule().Sen[0];
    EXPECT_EQ(slot.Ergebnis.Auto, aNone);
    // A box standard that cannot be used falls back to that of the document, richtKfz1, and not to
    // an empty value as the other fields do.
    EXPECT_EQ(slot.Ergebnis.Messtyp.Richtlinie, richtKfz1);
    EXPECT_EQ(slot.Ergebnis.ID, TMessIndex());
    EXPECT_EQ(slot.Ergebnis.Sensor, TId());
    EXPECT_EQ(slot.Ergebnis.CalDate, TDatum());
    EXPECT_EQ(slot.Resultat.Values[0], 0);
    EXPECT_EQ(slot.Ergebnis.Vol, 0);
    EXPECT_EQ(slot.Info.Version.SoftMajor, 0);
    EXPECT_EQ(back.file.FileInfo().SyncInfo.SyncMode, smNone);
    // The sample values do not depend on the broken rate, so they must come back unchanged.
    EXPECT_EQ(back.rows[0].F().Profile(), doc.rows[0].F().Profile());
}

TEST_F(XmlFile, AtMostFiveRowsAreReadAndMoreMarkTheFileNewer)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc, 1);
    QByteArray xml = FileBytes(path);
    const int start = xml.indexOf("<SingleMeasurement");
    // Moves past the closing tag, so the piece cut out below is one complete element.
    const int end = xml.indexOf("</SingleMeasurement>") + int(qstrlen("</SingleMeasurement>"));
    const QByteArray single = xml.mid(start, end - start);
    // Six copies join the one saved row, which makes seven. Since the copies are identical,
    // inserting them at the same place each time is harmless.
    for (int i = 0; i < 6; ++i)
        xml.insert(end, single);
    PutFile(path, xml);
    TDoc back;
    back.file.LoadFile(path);
    EXPECT_EQ(back.file.LoadError(), leNewer2);
    EXPECT_EQ(back.rows.Count(), TXmlFile::MaxRows);
}

// Documents of other tools and older programs: the standard by its name, the point by an alias
// key; an update keeps the other program's name and version and signs with this program's.
TEST_F(XmlFile, OlderAndForeignDocumentsAreTakenOver)
{
    const QString path = Path(QStringLiteral("fremd.qzdx"));
    // The guideline has no id, so its name alone must identify the standard. The values are
    // separated by semicolons, and a rate of 500 gives a step of 1 / 500 = 0.002 seconds.
    PutFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<QZDX file_version=\"0.2\" application=\"Prüfsoftware\" application_version=\"4.1\">\n"
                  "  <Overview>\n"
                  "    <Guideline name=\"" +
                      StandardName(richtTutX).toUtf8() +
                      "\">\n"
                      "      <Point name=\"Schließkante\" type=\"Facility2_vertical_width_big\"/>\n"
                      "    </Guideline>\n"
                      "    <UnitUnderTest name=\"Tor 3\" serial_number=\"Antrieb 9\"/>\n"
                      "  </Overview>\n"
                      "  <SingleMeasurement rate=\"500\">\n"
                      "    <Values unit=\"N\" rate=\"500\" type=\"text/csv\">1;2.5;3</Values>\n"
                      "  </SingleMeasurement>\n"
                      "</QZDX>\n");
    TDoc doc;
    doc.file.LoadFile(path);
    ASSERT_EQ(doc.file.LoadError(), leOk);
    EXPECT_EQ(doc.rule().Richtlinie(), richtTutX);
    EXPECT_EQ(doc.rule().GetPointType(), ptVertically);
    // For this standard the serial number of the unit under test is read as the drive.
    EXPECT_EQ(doc.rule().Prop.Tut.Antrieb.ToString(), QStringLiteral("Antrieb 9"));
    EXPECT_EQ(doc.rule().Prop.Bas.Messpunkt.ToString(), QStringLiteral("Schließkante"));
    ASSERT_EQ(doc.rows.Count(), 1);
    EXPECT_EQ(doc.rows[0].F().Profile(), (TData{1, 2.5, 3}));
    EXPECT_EQ(doc.rows[0].F().Delta(), 0.002);

    doc.file.SaveFile(path);
    const QByteArray xml = FileBytes(path);
    EXPECT_TRUE(xml.contains("application=\"Prüfsoftware\" application_version=\"4.1\""));
    EXPECT_TRUE(xml.contains("morvellant=\""));
    // The update keeps the older format version of the document, yet adds the missing id of the
    // standard.
    EXPECT_TRUE(xml.contains("file_version=\"0.2\""));
    EXPECT_TRUE(xml.contains(QStringLiteral("id=\"%1\"").arg(int(richtTutX)).toUtf8()));

    TDoc unknown;
    QByteArray renamed = FileBytes(path);
    // The id written by the update has to go along with the name, as either could still identify
    // the standard. With both gone, the default standard is taken.
    renamed.replace(QStringLiteral(" id=\"%1\"").arg(int(richtTutX)).toUtf8(), "");
    renamed.replace(StandardName(richtTutX).toUtf8(), "Unbekannte Norm");
    PutFile(path, renamed);
    unknown.file.LoadFile(path);
    EXPECT_EQ(unknown.rule().Richtlinie(), DefaultStandard());
}

TEST_F(XmlFile, SynchronisationRewritesOnlyTheLinkAndTheProperties)
{
    TDoc doc(richtKfz1);
    const QString path = Saved(doc, 2);
    // Both passes work on the same file, and their order matters: the first writes "Tür 8", the
    // second must leave it there.
    for (bool noProps : {false, true}) {
        SCOPED_TRACE(noProps ? "without properties" : "with properties");
        TXmlSyncFile sync(richtNil);
        // This class takes no rows; it is told its file through FileInfo and then reads it with
        // LoadWorkFile.
        sync.FileInfo().FileName = path;
        sync.LoadWorkFile();
        ASSERT_EQ(sync.LoadError(), leOk);
        EXPECT_TRUE(sync.Rule()->Bemerkung.isEmpty()); // the note is not read
        const QByteArray before = FileBytes(path);
        // Different numbers for the two passes, so that each has to rewrite the link itself.
        sync.SetSyncInfo(smDataBase, noProps ? 99 : 23);
        sync.Rule()->Prop.Bas.Objekt =
            string64(noProps ? QStringLiteral("bleibt nicht") : QStringLiteral("Tür 8"));
        // This volume and the note below are changed as bait: neither belongs to what a
        // synchronisation writes, so the sections compared further down must stay the same byte
        // for byte.
        sync.Rule()->Sen[0].Ergebnis.Vol = 1;
        sync.Rule()->Bemerkung = QStringLiteral("x");
        sync.Synchronisierung(noProps);

        const QByteArray after = FileBytes(path);
        // Cuts from the first occurrence of from up to, but not including, the next to. The pair
        // ending in "</QZDX>" therefore covers every row at once.
        const auto section = [](const QByteArray &x, const char *from, const char *to) {
            const int a = x.indexOf(from);
            return x.mid(a, x.indexOf(to, a) - a);
        };
        for (const auto &[from, to] :
             {std::pair{"<Device", "</Device>"}, std::pair{"<Note", "</Note>"},
              std::pair{"<MeanCheck", "</MeanCheck>"}, std::pair{"<SingleMeasurement", "</QZDX>"}})
            EXPECT_EQ(section(after, from, to), section(before, from, to)) << from;
        EXPECT_TRUE(after.contains(QStringLiteral("id=\"%1\"").arg(noProps ? 99 : 23).toUtf8()));
        EXPECT_EQ(after.contains("Tür 8"), true);
        EXPECT_FALSE(after.contains("bleibt nicht"));
    }
}
