#include "measurement/Files.Meas.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/tests/ErrorChain.h"
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Files.SyncFile.Tag.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasCompare.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TimeZoneGuard.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MeasSample;

namespace {

class MeasDocument : public testing::Test
{
protected:
    MeasDocument()
    {
        FileMessageHandler = [this](const TFileMessage &message) { messages.push_back(message); };
    }
    ~MeasDocument() override
    {
        FileMessageHandler = nullptr;
        SetDebugFlags(savedFlags);
    }

    QString Path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    // A document of the standard holding the sample measurement of count rows, saved as name.
    QString SavedSample(const char *name, int count = 3, TRichtlinie standard = richtKfz1)
    {
        TMeasFile doc(standard);
        Fill(doc.MeasFile(), doc.Rows(), count);
        doc.SaveFile(Path(name));
        return Path(name);
    }

    // Rewrites one chunk of a saved file with a valid checksum.
    static void ReplaceChunk(const QString &path, TTag tag, const QByteArray &data)
    {
        TTagFileStore store;
        {
            TTagFileReader reader(path, nullptr);
            store.LoadFromTagFile(reader);
        }
        store.Replace(-1, tag, data);
        store.Delete(tagCS);
        store.Delete(tagEnd);
        TTagFileWriter writer(path, std::make_unique<TCheckSum>());
        store.SaveToTagFile(writer);
        const std::int64_t sum = qToLittleEndian(writer.Checksum()->Value());
        writer.Save(tagCS, 8, &sum);
        writer.Save(tagEnd, QByteArray(4, '\0'));
        writer.Commit();
    }

    // One force digit of the codecs is a whole newton: only rows of whole newtons are stored compressed.
    static void WholeNewtons(TMeasFile &doc)
    {
        for (int r = 0; r < doc.Rows().Count(); ++r) {
            TFileRow &force = doc.Rows()[r].F();
            for (int i = 0; i < force.Len(); ++i)
                force.Put(i, std::round(force.Get(i)));
        }
        doc.Calc();
    }

    static QByteArray Header(const char *version)
    {
        return QByteArray("Morvellant Data File V") + QByteArray(version).leftJustified(10, ' ');
    }

    QTemporaryDir dir;
    std::vector<TFileMessage> messages;
    const TDebugFlags savedFlags = DebugFlags();
};

} // namespace

// A document that was given no options follows those of the running program; without any, an XML file
// stores its rows uncompressed.
TEST_F(MeasDocument, WithoutOptionsOfItsOwnADocumentFollowsTheRunningProgram)
{
    const auto restore = qScopeGuard([] { SetProgramMeasOptions(nullptr); });
    TMeasOptions program;
    program.SensFlags = {sfCompress};
    const TMeasOptions *const choices[] = {nullptr, &program};
    for (const TMeasOptions *running : choices) {
        SetProgramMeasOptions(running);
        TMeasFile doc(richtTutG);
        Fill(doc.MeasFile(), doc.Rows(), 1);
        WholeNewtons(doc);
        doc.SaveFile(Path("a/program.qzdx"));
        EXPECT_EQ(doc.MeasFile().FileInfo().Compress, running != nullptr);
    }
}

// A measurement of several rows comes back from either format as it was saved, its rows stored
// compressed or not: an XML file by the program's switch, a tagged file by the file's own choice.
TEST_F(MeasDocument, SavedAndOpenedAgainInEitherFormat)
{
    const struct
    {
        const char *name;
        bool option;     // the switch sfCompress
        bool fileChoice; // FileInfo().Compress before the save
        bool compressed; // how the rows are stored
    } cases[] = {
        {"a/plain.qzd", true, false, false},
        {"a/packed.qzd", false, true, true},
        {"a/plain.qzdx", false, true, false},
        {"a/packed.qzdx", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMeasOptions options;
        options.SensFlags = c.option ? TSensFlags{sfCompress} : TSensFlags{};
        TMeasFile doc(richtTutG);
        doc.SetOptions(&options);
        EXPECT_EQ(doc.MeasFile().GetFileState(), fsEmpty);
        Fill(doc.MeasFile(), doc.Rows(), 4);
        if (c.compressed)
            WholeNewtons(doc);
        doc.MeasFile().FileInfo().Compress = c.fileChoice;
        doc.SaveFile(Path(c.name));
        EXPECT_EQ(doc.MeasFile().GetFileState(), fsOk);
        EXPECT_EQ(doc.MeasFile().FileInfo().Compress, c.compressed);

        TMeasFile opened(Path(c.name));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(opened.MeasFile().LoadError(), leOk);
        EXPECT_EQ(opened.MeasFile().GetFileState(), fsOk);
        EXPECT_EQ(opened.MeasFile().WorkFileName(), Path(c.name));
        EXPECT_EQ(opened.Rows().Compressed(), c.compressed);
        EXPECT_EQ(opened.MeasFile().FileInfo().Compress, c.compressed);
        EXPECT_EQ(opened.MeasFile().FileInfo().SyncInfo, doc.MeasFile().FileInfo().SyncInfo);
        ExpectSameMeasurement(doc.Rule(), opened.Rule());
        ExpectSameRows(doc.Rows(), opened.Rows());
    }
}

// A box's force digits are sixteenths of a newton, a codec's digits whole newtons. A run saved with the
// compression switched on comes back with the samples it was measured with, so that evaluating it anew
// after opening it again gives the figures it was filed with; a run of whole newtons is still compressed.
TEST_F(MeasDocument, ACompressedSaveKeepsTheSamplesAndTheFiguresOfARun)
{
    // On its way down the pulse passes forces between 25 and 25.5 N, which whole newtons would take for
    // the trigger (25 N) itself: the pulse would end sooner, and its mean would rise.
    const TSamples sixteenths{0, 0, 408, 1600, 3200, 2400, 1200, 404, 401, 396, 0, 0};
    TSamples whole;
    for (const std::int16_t digit : sixteenths)
        whole.push_back(static_cast<std::int16_t>(16 * std::lround(digit / 16.0)));
    const struct
    {
        const char *name;
        const TSamples &digits;
        bool compressed; // how the rows are stored
    } cases[] = {
        {"a/run.qzdx", sixteenths, false},
        {"a/run.qzd", sixteenths, false},
        {"a/whole.qzdx", whole, true},
        {"a/whole.qzd", whole, true},
    };
    TMeasOptions options;
    options.SensFlags = {sfCompress};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFile doc(richtKein);
        doc.SetOptions(&options);
        doc.Rule().LoadDefault();
        TErgebnis ergebnis;
        ergebnis.Vol = static_cast<std::uint16_t>(c.digits.size());
        SetBoxForce(doc.Rows().Add(), ergebnis, richtKein, {500.0, cdNone, {}, c.digits});
        doc.Rule().Sen[0].Info.Present = true;
        doc.Calc();
        const TResNone filed = doc.Rule().Res.at(1).None;
        doc.MeasFile().FileInfo().Compress = true;
        doc.SaveFile(Path(c.name));

        TMeasFile opened(Path(c.name));
        EXPECT_EQ(opened.Rows().Compressed(), c.compressed);
        ExpectSameRows(doc.Rows(), opened.Rows());
        opened.Calc();
        const TResNone again = opened.Rule().Res.at(1).None;
        EXPECT_EQ(again.Fmax, filed.Fmax);
        EXPECT_EQ(again.Feff, filed.Feff);
        EXPECT_EQ(again.Tp, filed.Tp);
        EXPECT_EQ(opened.Rule().Valid, doc.Rule().Valid);
    }
}

// Forces beyond the reach of sixteenths of a newton (2047.9375 N) come from number lists. The compression
// switch never makes a save fail: a row that the codec cannot carry is stored as the uncompressed form
// carries it. Where no form of the file carries a value, the message names the row and the value.
TEST_F(MeasDocument, ASaveStoresEveryRowItsFileCanCarryAndNamesAValueItCannot)
{
    const struct
    {
        const char *name;
        const char *list; // the second row's forces
        bool compress;
        double refused; // the value the message names; 0 when the save succeeds
    } cases[] = {
        {"off.qzdx", "0\n2100.5\n12.0625\n0", true, 0},
        {"plain.qzdx", "0\n2100.5\n0", false, 0},
        // Whole newtons beyond the codec's 16-bit digits.
        {"beyond.qzdx", "0\n40000\n0", true, 0},
        {"whole.qzd", "0\n3000\n0", true, 0},
        {"off.qzd", "0\n2100.5\n0", true, 2100.5},
        {"plain.qzd", "0\n2100.5\n0", false, 2100.5},
        {"beyond.qzd", "0\n40000\n0", true, 40000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMeasOptions options;
        if (c.compress)
            options.SensFlags = {sfCompress};
        TMeasFile doc(richtKein);
        doc.SetOptions(&options);
        doc.Rule().LoadDefault();
        TErgebnis ergebnis;
        ergebnis.Vol = 3;
        SetBoxForce(doc.Rows().Add(), ergebnis, richtKein, {500.0, cdNone, {}, {0, 408, 0}});
        // The XML file's way: the item sets the channel up, the number list follows.
        TRow &row = doc.Rows().Add();
        TRowItem item;
        item.Rate = 500.0;
        item.Format = pfText;
        row.Write_F(item, richtKein);
        row.F().SetText(QString::fromLatin1(c.list));
        doc.MeasFile().FileInfo().Compress = c.compress;
        QStringList chain;
        try {
            doc.SaveFile(Path(c.name));
        } catch (const EMorvellant &error) {
            chain = ErrorChain(error);
        }
        if (c.refused == 0) {
            EXPECT_TRUE(chain.isEmpty()) << chain.join(QLatin1Char('|')).toStdString();
            if (chain.isEmpty()) {
                TMeasFile opened(Path(c.name));
                ExpectSameRows(doc.Rows(), opened.Rows());
            }
            continue;
        }
        ASSERT_EQ(chain.size(), 2) << chain.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(chain[1].startsWith(QStringLiteral("Messreihe 2, Kraftwerte: ")))
            << chain[1].toStdString();
        EXPECT_TRUE(chain[1].contains(FloatToStrPrec(15, 6, c.refused) + QStringLiteral(" N")))
            << chain[1].toStdString();
    }
}

TEST_F(MeasDocument, WhatCannotBeOpenedLeavesTheDocumentAsItWas)
{
    const QString good = SavedSample("good.qzd");
    const QString tooNew = SavedSample("new.qzd");
    ReplaceChunk(tooNew, tagQZDF, Header("1.08.00"));
    const QString text = Path("m.txt");
    PutFile(text, "Messung");
    const QString foreign = Path("foreign.qzd");
    PutFile(foreign, "<?xml version=\"1.0\"?>");
    // Empty and random files of both extensions, and a document of another kind under the XML one.
    QByteArray noise(4096, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString emptyTagged = Path("leer.qzd");
    PutFile(emptyTagged, "");
    const QString emptyXml = Path("leer.qzdx");
    PutFile(emptyXml, "");
    const QString noiseTagged = Path("rauschen.qzd");
    PutFile(noiseTagged, noise);
    const QString noiseXml = Path("rauschen.qzdx");
    PutFile(noiseXml, noise);
    const QString otherXml = Path("reihe.qzdx");
    PutFile(otherXml, "<?xml version=\"1.0\"?>\n<Pruefreihe Version=\"0.1\"/>");

    TMeasFile doc(good);
    const TRule *rule = &doc.Rule();
    const TRow *firstRow = &doc.Rows()[0];
    doc.Change();

    const struct
    {
        QString path;
        const char *message;
        TFileMessage::TName name;
    } cases[] = {
        {text, "Das Dateiformat von \"%s\" ist ungültig.", TFileMessage::nmNorm},
        {tooNew,
         "Bei der Datei \"%s\" handelt es sich um eine zu neue Version und kann deshalb nicht geöffnet "
         "werden.",
         TFileMessage::nmShort},
        {foreign, "Das Dateiformat von \"%s\" ist ungültig: Die Datei ist keine Messdatei.",
         TFileMessage::nmNorm},
        {emptyTagged, "Die Datei \"%s\" ist leer.", TFileMessage::nmNorm},
        {emptyXml, "Die Datei \"%s\" ist leer.", TFileMessage::nmNorm},
        {noiseTagged, "Das Dateiformat von \"%s\" ist ungültig: Die Datei ist keine Messdatei.",
         TFileMessage::nmNorm},
        {noiseXml, "Das Dateiformat von \"%s\" ist ungültig: Die Datei ist keine Messdatei.",
         TFileMessage::nmNorm},
        {otherXml, "Das Dateiformat von \"%s\" ist ungültig: Die Datei ist keine Messdatei.",
         TFileMessage::nmNorm},
    };
    for (const auto &c : cases) {
        messages.clear();
        doc.LoadFile(c.path);
        ASSERT_EQ(messages.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(messages[0].Msg, QString::fromUtf8(c.message));
        EXPECT_EQ(messages[0].FileName, c.path);
        EXPECT_EQ(messages[0].Name, c.name);
        EXPECT_EQ(messages[0].Kind, TFileMessage::fmError);
        EXPECT_EQ(&doc.Rule(), rule);
        ASSERT_EQ(doc.Rows().Count(), 3);
        EXPECT_EQ(&doc.Rows()[0], firstRow);
        EXPECT_EQ(doc.MeasFile().WorkFileName(), good);
        EXPECT_EQ(doc.MeasFile().GetFileState(), fsChanged);
    }

    // A document made from such a file still has a rule to work with.
    messages.clear();
    TMeasFile fresh(tooNew);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(fresh.Rule().Richtlinie(), DefaultStandard());
    EXPECT_EQ(fresh.Rows().Count(), 0);
    EXPECT_EQ(fresh.MeasFile().GetFileState(), fsEmpty);
}

TEST_F(MeasDocument, AReaderErrorRestoresRuleAndRowsAndPropagates)
{
    const QString good = SavedSample("good.qzd");
    const QString cut = SavedSample("cut.qzd");
    const QByteArray bytes = FileBytes(cut);
    PutFile(cut, bytes.left(bytes.indexOf("Row2") + 40));

    TMeasFile doc(good);
    const TRule *rule = &doc.Rule();
    const QByteArray props = PropBytes(doc.Rule());
    EXPECT_THROW(doc.LoadFile(cut), EMorvellant);
    EXPECT_EQ(doc.MeasFile().LoadError(), leExcept);
    EXPECT_EQ(&doc.Rule(), rule);
    EXPECT_EQ(PropBytes(doc.Rule()), props);
    EXPECT_EQ(doc.Rows().Count(), 3);
    EXPECT_EQ(doc.MeasFile().WorkFileName(), good);

    const QString tooOld = SavedSample("old.qzd");
    ReplaceChunk(tooOld, tagQZDF, Header("1.04.10"));
    try {
        doc.LoadFile(tooOld);
        FAIL() << "a file of 1.04.10 was read";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(), "Das Dateiformat ist nicht mehr kompatibel.");
    }
    EXPECT_EQ(&doc.Rule(), rule);
    EXPECT_EQ(doc.Rows().Count(), 3);

    // The document goes on loading normally.
    doc.LoadFile(good);
    EXPECT_EQ(doc.MeasFile().LoadError(), leOk);
    EXPECT_NE(&doc.Rule(), rule);
}

TEST_F(MeasDocument, LoadedWithARemark)
{
    const QString newer = SavedSample("newer.qzd");
    ReplaceChunk(newer, tagProp, PropBytes(*TRule::CreateRule(richtKfz1)) + QByteArray(20, '\x01'));
    const QString damaged = SavedSample("damaged.qzd");
    QByteArray bytes = FileBytes(damaged);
    bytes[bytes.indexOf("Row1") + 9] ^= 0x10;
    PutFile(damaged, bytes);
    const QString unknown = SavedSample("unknown.qzd");
    ReplaceChunk(unknown, tagRule, QByteArray("\xc8\0\0\0", 4));

    const struct
    {
        QString path;
        TLoadError error;
        const char *message;
        TFileMessage::TName name;
        TFileMessage::TKind kind;
        TFileState state;
    } cases[] = {
        {newer, leNewer,
         "Bei der Datei \"%s\" handelt es sich um eine neuere Version und wird deshalb schreibgeschützt "
         "geöffnet. "
         "Beim Speichern wäre sonst mit Datenverlusten zu rechnen.",
         TFileMessage::nmShort, TFileMessage::fmWarning, fsReadOnly},
        {damaged, leCheck, "Die Datei \"%s\" ist defekt", TFileMessage::nmNorm, TFileMessage::fmError, fsOk},
        {unknown, leOk,
         "Die Datei \"%s\" enthält eine unbekannte Richtlinie. Sie wird deshalb schreibgeschützt geöffnet.",
         TFileMessage::nmShort, TFileMessage::fmWarning, fsReadOnly},
    };
    for (const auto &c : cases) {
        messages.clear();
        TMeasFile doc(c.path);
        EXPECT_EQ(doc.MeasFile().LoadError(), c.error) << c.path.toStdString();
        ASSERT_EQ(messages.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(messages[0].Msg, QString::fromUtf8(c.message));
        EXPECT_EQ(messages[0].Name, c.name);
        EXPECT_EQ(messages[0].Kind, c.kind);
        EXPECT_EQ(doc.MeasFile().GetFileState(), c.state);
        EXPECT_EQ(doc.Rows().Count(), 3);
    }

    // Read partly on purpose: no warning, and the measurement counts as changed.
    messages.clear();
    SetDebugFlags(TDebugFlags{debugKeineErgebnisseLaden});
    TMeasFile partly(SavedSample("partly.qzd"));
    EXPECT_EQ(partly.MeasFile().LoadError(), leNewer2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(partly.MeasFile().GetFileState(), fsChanged);
}

TEST_F(MeasDocument, AReadOnlyFileOpensReadOnly)
{
    const QString path = SavedSample("m.qzd");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TMeasFile doc(path);
    EXPECT_EQ(doc.MeasFile().LoadError(), leOk);
    EXPECT_EQ(doc.MeasFile().GetFileState(), fsReadOnly);
}

TEST_F(MeasDocument, SavingUnderTheOtherExtensionSwitchesTheFormat)
{
    const QString path = SavedSample("m.qzd");
    TMeasFile doc(path);
    doc.MeasFile().SetSyncInfo(smDataBase, 31);
    const TRule *rule = &doc.Rule();
    doc.SaveFile(Path("m.qzdx"));
    EXPECT_TRUE(FileBytes(Path("m.qzdx")).startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_EQ(dynamic_cast<TQzFile &>(doc.MeasFile()).FileFormat(), ftQzdx);
    EXPECT_EQ(&doc.Rule(), rule);
    EXPECT_EQ(doc.MeasFile().FileInfo().SyncInfo, (TSyncInfo{31, smDataBase}));
    EXPECT_EQ(doc.MeasFile().WorkFileName(), Path("m.qzdx"));

    TMeasFile xml(Path("m.qzdx"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(xml.MeasFile().LoadError(), leOk);
    EXPECT_EQ(xml.Rule().Prop.Bas.Objekt.ToString(), doc.Rule().Prop.Bas.Objekt.ToString());
    EXPECT_EQ(xml.Rows().Count(), 3);

    // A new document is an XML one, or a tagged one under the debug flag; a save under a name of
    // neither extension keeps its format.
    TMeasFile fresh(richtBahn);
    EXPECT_EQ(dynamic_cast<TQzFile &>(fresh.MeasFile()).FileFormat(), ftQzdx);
    fresh.SaveFile(Path("n.dat"));
    EXPECT_TRUE(FileBytes(Path("n.dat")).contains("<QZDX"));
    SetDebugFlags(TDebugFlags{debugKeinUpload_inXML});
    TMeasFile tagged(richtBahn);
    tagged.SaveFile(Path("t.dat"));
    EXPECT_EQ(FileBytes(Path("t.dat")).left(4), "QZDF");
}

TEST_F(MeasDocument, SynchronisingWithASeriesEntry)
{
    const QString path = SavedSample("m.qzd", 2, richtKfz1);
    PRule entry = TRule::CreateRule(richtApta);
    entry->LoadDefault();
    entry->Prop.Bas.Objekt = string64(QStringLiteral("Fahrzeug 9"));

    TMeasFile doc(path);
    const double peak = doc.Rule().Res[1].None.Fmax;
    EXPECT_TRUE(doc.Synchronisierung(*entry, {55, smDataBase}));
    EXPECT_TRUE(doc.RowDataChanged());
    EXPECT_FALSE(doc.RowDataChanged());

    TMeasFile saved(path);
    EXPECT_EQ(saved.Rule().Richtlinie(), richtApta);
    EXPECT_EQ(saved.Rule().Prop.Bas.Objekt.ToString(), "Fahrzeug 9");
    EXPECT_EQ(saved.MeasFile().FileInfo().SyncInfo, (TSyncInfo{55, smDataBase}));
    EXPECT_NEAR(saved.Rule().Res[1].None.Fmax, peak * 0.22480894309971047, 1e-9);

    ReplaceChunk(path, tagProp, PropBytes(saved.Rule()) + QByteArray(8, '\x01'));
    const QByteArray before = FileBytes(path);
    TMeasFile newer(path);
    EXPECT_EQ(newer.MeasFile().LoadError(), leNewer);
    EXPECT_FALSE(newer.Synchronisierung(*entry, {56, smDataBase}));
    EXPECT_EQ(FileBytes(path), before);
}

// A measurement that changes between metric and pound-force/inch standards keeps its forces and
// travels: the same newtons and millimetres after the change and after a save and reload, also when an
// XML file is rewritten in place.
TEST_F(MeasDocument, ChangingTheStandardKeepsForceAndTravel)
{
    const auto metric = [](double value, TPhysUnit unit) {
        return unit == puInch ? value * 25.4 : unit == puPoundForce ? value * 4.4482216152605 : value;
    };
    // The first sample of the first row's channels in newtons and millimetres.
    const auto force = [&](TMeasFile &doc) {
        const TFileRow &f = doc.Rows()[0].F();
        return metric(f.Get(40), f.Physic());
    };
    const auto travel = [&](TMeasFile &doc) {
        const TFileRow *s = doc.Rows()[0].S();
        return s ? metric(s->Get(40), s->Physic()) : std::nan("");
    };
    const struct
    {
        TRichtlinie from, to;
        const char *name;
        bool inPlace;    // saved over the file it was opened from
        bool compressed; // rows stored by the codecs, whose force digit is a whole newton
    } cases[] = {
        {richtKein, richtApta, "apta.qzd", false, false},   {richtKein, richtAuf3, "auf3.qzdx", false, false},
        {richtApta, richtKfz1, "kfz.qzd", false, false},    {richtAuf3, richtAufz, "aufz.qzdx", false, false},
        {richtKein, richtApta, "update.qzdx", true, false}, {richtApta, richtKein, "back.qzdx", true, false},
        {richtKein, richtAuf3, "packed.qzd", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFile doc(c.from);
        Fill(doc.MeasFile(), doc.Rows(), 2);
        if (c.compressed)
            WholeNewtons(doc);
        const double newton = force(doc);
        const double millimetre = travel(doc);
        ASSERT_GT(std::abs(millimetre), 1.0);
        std::unique_ptr<TMeasFile> reopened;
        TMeasFile *changed = &doc;
        if (c.inPlace) {
            doc.SaveFile(Path(c.name));
            reopened = std::make_unique<TMeasFile>(Path(c.name));
            changed = reopened.get();
        }
        ASSERT_TRUE(changed->ChangeStandard(c.to));
        EXPECT_EQ(changed->Rows()[0].S()->Physic(), StandardLengthUnit(c.to));
        EXPECT_NEAR(force(*changed), newton, 1e-9);
        EXPECT_NEAR(travel(*changed), millimetre, 1e-9);

        changed->MeasFile().FileInfo().Compress = c.compressed;
        changed->SaveFile(Path(c.name));
        TMeasFile opened(Path(c.name));
        EXPECT_EQ(opened.Rule().Richtlinie(), c.to);
        EXPECT_EQ(opened.Rows().Compressed(), c.compressed);
        EXPECT_NEAR(force(opened), newton, 1e-9);
        EXPECT_NEAR(travel(opened), millimetre, 1e-9);
    }
}

TEST_F(MeasDocument, NewFileKeepsTheRulesDataWithoutRows)
{
    TMeasFile doc(richtTutH);
    Fill(doc.MeasFile(), doc.Rows(), 2);
    doc.SaveFile(Path("m.qzdx"));
    const QByteArray limits = LimitBytes(doc.Rule());
    const double before = doc.Rule().Prop.Bas.Zeitpunkt;

    doc.NewFile();
    EXPECT_EQ(dynamic_cast<TQzFile &>(doc.MeasFile()).FileFormat(), ftQzd);
    EXPECT_EQ(doc.Rule().Richtlinie(), richtTutH);
    EXPECT_EQ(doc.Rule().Prop.Bas.Objekt.ToString(), "Tür 7");
    EXPECT_EQ(LimitBytes(doc.Rule()), limits);
    EXPECT_EQ(doc.Rows().Count(), 0);
    EXPECT_EQ(doc.MeasFile().GetFileState(), fsEmpty);
    EXPECT_EQ(doc.MeasFile().WorkFileName(), QString());
    EXPECT_GT(doc.Rule().Prop.Bas.Zeitpunkt, before + 365);
}

// The time counts days on the local calendar whatever the zone's offset was in 1899.
TEST_F(MeasDocument, MeasurementTimeFromTheBoxEvenJustAfterMidnight)
{
    const TimeZoneGuard zone("Europe/Berlin");
    TMeasFile doc(richtKfz1);
    Fill(doc.MeasFile(), doc.Rows(), 3);
    // No valid time in the later slots: the first one counts.
    doc.Rule().Sen[2].Ergebnis.Zeitpunkt = TZeit();
    doc.Rule().Sen[1].Ergebnis.Zeitpunkt.Monat = 13;
    doc.StampTime();
    // Slot 1: 17 May 2024, 00:30:15.42.
    EXPECT_NEAR(doc.Rule().Prop.Bas.Zeitpunkt, 45429 + (30 * 60 + 15.42) / 86400.0, 1e-9);

    doc.SaveFile(Path("m.qzd"));
    TMeasFile opened(Path("m.qzd"));
    EXPECT_EQ(opened.Rule().Prop.Bas.Zeitpunkt, doc.Rule().Prop.Bas.Zeitpunkt);

    for (TSenItem &slot : doc.Rule().Sen)
        slot.Info.Present = false;
    doc.StampTime();
    const QDateTime now = QDateTime::currentDateTime();
    const double today =
        QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(doc.Rule().Prop.Bas.Zeitpunkt, today, 10 / 86400.0);
}

TEST_F(MeasDocument, CalcEvaluatesRowsWithForceValues)
{
    TMeasFile doc(richtKfz1);
    Fill(doc.MeasFile(), doc.Rows(), 3);
    const QByteArray results = ResBytes(doc.Rule());
    doc.Rule().Res[2].None.Fmax = 1;
    doc.Rule().Res[5].Exists = true;
    doc.Calc();
    EXPECT_EQ(ResBytes(doc.Rule()), results);

    doc.Rows()[1].F().SetLen(0);
    doc.Calc();
    EXPECT_TRUE(std::isnan(doc.Rule().Res[2].None.Fmax));
    EXPECT_FALSE(std::isnan(doc.Rule().Res[3].None.Fmax));
}

// A measurement shows the same remark on its boxes' calibration however it is met: as it was evaluated
// when measured, opened from either format, and evaluated anew after opening. Neither format needs to
// keep the verdict: the boxes' calibration dates and intervals and the measuring times decide it.
TEST_F(MeasDocument, TheCalibrationRemarkOfAFileOpened)
{
    const QString remark = QStringLiteral("Messung(en) mit zu alter oder ungültiger Kalibrierung.");
    const struct
    {
        const char *name;
        int slot;           // the box whose calibration is changed, -1 for none
        TDatum calibration; // its calibration date (the rows were measured in May 2024)
        bool valid;
    } cases[] = {
        {"within the interval", -1, {}, true},
        {"the first box's too old", 0, {2023, 3, 1}, false},
        {"the third box's too old", 2, {2022, 11, 30}, false},
        {"the first box's after the measurement", 0, {2024, 6, 1}, false},
    };
    for (const char *extension : {".qzdx", ".qzd"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + extension);
            // The rows stay within the limits of the user-defined standard: the remark is the calibration's.
            TMeasFile doc(richtKein);
            Fill(doc.MeasFile(), doc.Rows(), 3);
            if (c.slot >= 0)
                doc.Rule().Sen[std::size_t(c.slot)].Ergebnis.CalDate = c.calibration;
            doc.Calc();
            ASSERT_EQ(doc.Rule().Fehlermeldung(), c.valid ? QString() : remark);
            const QString path = Path("calibration") + QString::fromLatin1(extension);
            doc.SaveFile(path);

            TMeasFile opened(path);
            EXPECT_EQ(opened.Rule().Fehlermeldung(), doc.Rule().Fehlermeldung()) << "opened";
            EXPECT_EQ(opened.Rule().Res[0].CalVal, c.valid);
            opened.Calc();
            EXPECT_EQ(opened.Rule().Fehlermeldung(), doc.Rule().Fehlermeldung()) << "evaluated anew";
            QFile::remove(path);
        }
    }
}

TEST_F(MeasDocument, StatesOfADocument)
{
    TMeasFile doc(richtKfz1);
    doc.Change();
    EXPECT_EQ(doc.MeasFile().GetFileState(), fsEmpty);
    doc.SaveFile(Path("m.qzd"));
    doc.Change();
    EXPECT_EQ(doc.MeasFile().GetFileState(), fsChanged);
    doc.Ignore();
    EXPECT_EQ(doc.MeasFile().GetFileState(), fsOk);
    doc.MeasFile().SetFileState(fsReadOnly);
    doc.Change();
    doc.Ignore();
    EXPECT_EQ(doc.MeasFile().GetFileState(), fsReadOnly);
}

TEST_F(MeasDocument, AnotherDocumentTakesOverFormatAndRows)
{
    const QString path = SavedSample("m.qzd");
    auto source = std::make_unique<TMeasFile>(path);
    TMeasFile target(richtBahn);
    const TRule *rule = &source->Rule();
    source->AssignTo(target);
    source.reset();
    EXPECT_EQ(&target.Rule(), rule);
    EXPECT_EQ(target.Rows().Count(), 3);
    target.LoadFile(SavedSample("n.qzd", 2));
    EXPECT_EQ(target.Rows().Count(), 2);
    EXPECT_EQ(target.MeasFile().WorkFileName(), Path("n.qzd"));
}

TEST_F(MeasDocument, SeriesDocumentsAndSyncFiles)
{
    IMeasFile *measFile = nullptr;
    TMeasFile series(QStringLiteral("Eintrag 4"), richtDB, measFile);
    ASSERT_EQ(measFile, &series.MeasFile());
    EXPECT_TRUE(measFile->IsDataFile());
    EXPECT_EQ(measFile->WorkFileName(), "Eintrag 4");
    EXPECT_EQ(series.Rule().Richtlinie(), richtDB);
    EXPECT_EQ(measFile->GetFileState(), fsEmpty);

    const QString path = SavedSample("m.qzd");
    QString asked = Path("m.qzdx");
    std::unique_ptr<ISyncFile> sync = TMeasFile::CreateSyncFile(asked);
    EXPECT_NE(dynamic_cast<TTagSyncFile *>(sync.get()), nullptr);
    EXPECT_EQ(sync->WorkFileName(), path);
    EXPECT_EQ(sync->GetRule(), nullptr);
    sync = TMeasFile::CreateSyncFile(Path("missing.qzd"));
    EXPECT_NE(dynamic_cast<TTagSyncFile *>(sync.get()), nullptr);
    sync = TMeasFile::CreateSyncFile(Path("missing.qzdx"));
    EXPECT_NE(dynamic_cast<TXmlSyncFile *>(sync.get()), nullptr);
    EXPECT_EQ(sync->WorkFileName(), Path("missing.qzdx"));
}
