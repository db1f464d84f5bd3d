/*
 * Tests the chunked binary measurement file by saving a sample, taking the file apart into chunks,
 * changing some and loading the result. ReadChunks and WriteChunks do the taking apart and putting
 * together; the writer computes a new checksum, so a load judges the change itself and not a wrong
 * sum. The fixture holds a temporary folder, a filled rule and three rows, and puts the debug
 * flags back. A load reports through LoadError, and for some faults it throws as well and leaves
 * leExcept. The last tests cover TTagSyncFile, which rewrites synchronisation and properties of an
 * existing file without reading its rows.
 */
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Files.SyncFile.Tag.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/tests/ErrorChain.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Init.h"
#include "measurement/tests/MeasCompare.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace MeasSample;

namespace {

// On disk a chunk is four tag bytes, a little-endian 32-bit size and the data, so it takes 8 bytes
// more than Data.
struct TChunk
{
    QByteArray Tag;
    QByteArray Data;
};
using TChunks = std::vector<TChunk>;

TChunks ReadChunks(const QString &path)
{
    TChunks chunks;
    TTagFileReader reader(path, nullptr);
    while (!reader.Eof()) {
        reader.LoadTag();
        const TTagBytes &bytes = reader.TagBytes();
        // The raw tag bytes are kept, so a chunk such as Zzzz keeps its name. The braces evaluate
        // left to right: the tag is copied before LoadAll reads on.
        chunks.push_back({QByteArray(bytes.data(), 4), reader.LoadAll()});
    }
    return chunks;
}

QByteArrayList Tags(const TChunks &chunks)
{
    QByteArrayList tags;
    for (const TChunk &chunk : chunks)
        tags << chunk.Tag;
    return tags;
}

// Returns the first match, or null. The tag must be four bytes long, blanks included, as in "Lim
// ". The pointer goes into the vector, so an insert or erase makes it invalid, and the tests use
// it without a null check.
TChunk *Find(TChunks &chunks, const char *tag)
{
    for (TChunk &chunk : chunks)
        if (chunk.Tag == QByteArray(tag, 4))
            return &chunk;
    return nullptr;
}

// The length is given because the tag contains zero bytes, at which a plain C string would end.
const QByteArray CS("\x08\x00\x08\x00", 4);

// Writes the chunks as a file with a fresh checksum before the End chunk, as a program of another
// version would.
void WriteChunks(const QString &path, const TChunks &chunks)
{
    TTagFileWriter writer(path, std::make_unique<TCheckSum>());
    for (const TChunk &chunk : chunks) {
        // The old checksum and End chunks are dropped, since both are written anew below.
        if (chunk.Tag == CS || chunk.Tag == "End ")
            continue;
        TTagBytes bytes;
        std::copy_n(chunk.Tag.constData(), 4, bytes.begin());
        writer.SaveUnknown(bytes, chunk.Data);
    }
    // The sum is taken before its own chunk is written, so it covers just the chunks in front of
    // it.
    const std::int64_t sum = qToLittleEndian(writer.Checksum()->Value());
    writer.Save(tagCS, 8, &sum);
    writer.Save(tagEnd, QByteArray(4, '\0'));
    writer.Commit();
}

void EditChunks(const QString &path, const std::function<void(TChunks &)> &edit)
{
    TChunks chunks = ReadChunks(path);
    edit(chunks);
    WriteChunks(path, chunks);
}

QByteArray HeaderOfVersion(const char *version)
{
    // The fixed text has 22 characters and the version is padded to 10, which makes the 32 bytes
    // of a data file header.
    return QByteArray("Morvellant Data File V") + QByteArray(version).leftJustified(10, ' ');
}

class TaggedFile : public testing::Test
{
protected:
    TaggedFile() : rule(TRule::CreateRule(richtTutG))
    {
        rule->LoadDefault();
        Fill(*rule, rows, 3);
    }
    ~TaggedFile() override { SetDebugFlags(savedFlags); }

    QString Path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    // The sample measurement saved as a tagged file.
    QString Saved(const char *name = "m.qzd")
    {
        // The file shares the fixture's rule, so changes a test makes to it beforehand are saved.
        // Calling this again with the same name puts the unedited file back.
        TTagFile file(richtNil, &rows);
        file.SetRule(rule);
        file.SaveFile(Path(name));
        return Path(name);
    }

    QTemporaryDir dir;
    PRule rule;
    TRows rows;
    const TDebugFlags savedFlags = DebugFlags();
};

} // namespace

TEST_F(TaggedFile, ChunksInTheirOrderWithHeaderAndChecksum)
{
    rule->Bemerkung.clear();
    const QString path = Saved();
    const TChunks chunks = ReadChunks(path);
    // The summary Res0 comes after Res1 to Res3, and the third row has no Sub chunk, unlike the
    // first two. The indexes used below depend on this order: 4 is Rule, 8 is Inf1, 9 is Cap1, 21
    // is Valu.
    EXPECT_EQ(Tags(chunks), (QByteArrayList{"QZDF", "Sync", "Info", "User", "Rule", "Law ", "Prop", "Lim ",
                                            "Inf1", "Cap1", "Val1", "Inf2", "Cap2", "Val2", "Inf3", "Cap3",
                                            "Val3", "Res1", "Res2", "Res3", "Res0", "Valu", "Dat1", "Row1",
                                            "Sub1", "Dat2", "Row2", "Sub2", "Dat3", "Row3", CS,     "End "}));
    EXPECT_EQ(chunks[0].Data, "Morvellant Data File V1.07.04   ");
    EXPECT_EQ(chunks[1].Data, QByteArray(8, '\0'));
    EXPECT_EQ(chunks[4].Data, QByteArray("\x0b\x00\x00\x00", 4));
    EXPECT_EQ(chunks[8].Data.size(), 29);
    EXPECT_EQ(chunks[9].Data.size(), 34);
    EXPECT_EQ(chunks[21].Data, QByteArray(1, char(rule->Valid)));
    EXPECT_EQ(chunks.back().Data.size(), 4);

    // The stored sum is that of every byte before the checksum chunk, headers and sizes included.
    const QByteArray bytes = FileBytes(path);
    // Tag and size are searched together, as the four tag bytes alone could more easily turn up
    // inside the data of a chunk.
    const qsizetype csAt = bytes.indexOf(CS + QByteArray("\x08\x00\x00\x00", 4));
    std::int64_t expected = 0;
    qsizetype at = 0;
    while (at < csAt) {
        const std::int32_t size = qFromLittleEndian<std::int32_t>(bytes.constData() + at + 4);
        // Tag and size count as 32-bit numbers, the data as unsigned bytes, so 0x80 adds 128 and
        // not -128. The header chunk adds its tag, 32 and its 32 data bytes, and the position
        // moves on by 40.
        expected += qFromLittleEndian<std::int32_t>(bytes.constData() + at) + size;
        for (qsizetype i = at + 8; i < at + 8 + size; ++i)
            expected += static_cast<unsigned char>(bytes[i]);
        at += 8 + size;
    }
    EXPECT_EQ(qFromLittleEndian<std::int64_t>(bytes.constData() + csAt + 8), expected);

    TTagFile file(richtNil, &rows);
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leOk);
    EXPECT_EQ(file.FileInfo().FileVers, "1.07.04   ");
    EXPECT_EQ(file.FileInfo().FileApp, "Morvellant");
}

TEST_F(TaggedFile, AMeasurementOfSeveralRowsRoundTrips)
{
    for (const int count : {1, 3, 5}) {
        PRule original = TRule::CreateRule(richtKfz1);
        original->LoadDefault();
        TRows originalRows;
        Fill(*original, originalRows, count);
        // Without a summary the comparisons below would pass without having tested one.
        ASSERT_TRUE(original->Res[0].Exists);
        TTagFile writer(richtNil, &originalRows);
        writer.SetRule(original);
        writer.FileInfo().SyncInfo = {4711, smExpress};
        writer.SaveFile(Path("round.qzd"));

        TRows loadedRows;
        TTagFile reader(richtNil, &loadedRows);
        reader.LoadFile(Path("round.qzd"));
        EXPECT_EQ(reader.LoadError(), leOk) << count;
        ExpectSameMeasurement(*original, *reader.Rule());
        EXPECT_EQ(ResBytes(*original), ResBytes(*reader.Rule())); // kept bit for bit
        ExpectSameRows(originalRows, loadedRows);
        EXPECT_EQ(reader.FileInfo().SyncInfo, (TSyncInfo{4711, smExpress}));
        EXPECT_EQ(reader.FileInfo().FileUser, writer.FileInfo().FileUser);
        EXPECT_EQ(reader.FileInfo().AppVers, ProgramVersion());
    }
}

TEST_F(TaggedFile, FilesOfAnotherKindAreRefused)
{
    const QString path = Path("foreign.qzd");
    // None of these files throws; the refusal is just the load error. The template header has the
    // right tag and the right size of 32 bytes, so its text alone gives it away. The short header
    // is a complete chunk, but its 16 bytes end before a version. The lengths are written out
    // because the literals contain zero bytes.
    const struct
    {
        const char *name;
        QByteArray bytes;
        TLoadError error;
    } cases[] = {
        {"empty", QByteArray(), leEmpty},
        {"xml", QByteArray("<?xml version=\"1.0\"?><QZDX/>"), leFormat},
        {"short", QByteArray("QZ"), leFormat},
        {"other chunk first", QByteArray("Sync\x08\0\0\0\0\0\0\0\0\0\0\0", 16), leFormat},
        {"template header", QByteArray("QZDF\x20\0\0\0", 8) + QByteArray("Morvellant Template  V1.00.02   "),
         leFormat},
        {"short header", QByteArray("QZDF\x10\0\0\0", 8) + QByteArray("Morvellant Data "), leFormat},
    };
    for (const auto &c : cases) {
        PutFile(path, c.bytes);
        TRows loaded;
        TTagFile file(richtNil, &loaded);
        file.LoadFile(path);
        EXPECT_EQ(file.LoadError(), c.error) << c.name;
    }
}

TEST_F(TaggedFile, VersionWindowOfDataFiles)
{
    const QString path = Saved();
    // A later 1.07 file such as 1.07.99 still loads, although 1.07.04 is what gets written; from
    // 1.08.00 on the file is refused and the rows stay empty.
    const struct
    {
        const char *version;
        TLoadError error;
    } cases[] = {
        {"1.05.05", leOk}, {"1.07.04", leOk}, {"1.07.99", leOk}, {"1.08.00", leToNew}, {"2.00.00", leToNew}};
    for (const auto &c : cases) {
        EditChunks(path, [&](TChunks &chunks) { chunks[0].Data = HeaderOfVersion(c.version); });
        TRows loaded;
        TTagFile file(richtNil, &loaded);
        file.LoadFile(path);
        EXPECT_EQ(file.LoadError(), c.error) << c.version;
        EXPECT_EQ(loaded.Count(), c.error == leOk ? 3 : 0) << c.version;
    }

    EditChunks(path, [&](TChunks &chunks) { chunks[0].Data = HeaderOfVersion("1.04.10"); });
    TRows loaded;
    TTagFile file(richtNil, &loaded);
    try {
        file.LoadFile(path);
        FAIL() << "an old file was read";
    } catch (const EMorvellant &e) {
        // A version that is too old throws, while one that is too new just sets an error. The
        // message arrives as it is, not inside the general one about a file that could not be
        // opened.
        EXPECT_EQ(e.message(), "Das Dateiformat ist nicht mehr kompatibel.");
    }
    EXPECT_EQ(file.LoadError(), leExcept);

    SetDebugFlags(TDebugFlags{debugAlleVersionenZulässig});
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leOk);
}

TEST_F(TaggedFile, ADamagedByteIsReportedAfterReadingEverything)
{
    const QString path = Saved();
    QByteArray bytes = FileBytes(path);
    // Offset 20 skips the 8 bytes of tag and size and lands on data byte 12. The chunk lengths
    // stay right, so the file still reads to its end, and flipping the lowest bit changes the sum
    // by exactly one.
    const qsizetype at = bytes.indexOf("Row2") + 20;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    PutFile(path, bytes);

    TRows loaded;
    TTagFile file(richtNil, &loaded);
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leCheck);
    EXPECT_EQ(loaded.Count(), 3);
    EXPECT_EQ(file.Rule()->Bemerkung, rule->Bemerkung);

    SetDebugFlags(TDebugFlags{debugChecksummeIgnorieren});
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leOk);
}

TEST_F(TaggedFile, TruncatedFilesRaiseTheOpenMessage)
{
    const QString path = Saved();
    const QByteArray bytes = FileBytes(path);
    // Each length cuts inside a chunk. 45 leaves 5 of the 8 bytes that start the second chunk,
    // after the 40 of the header chunk; the next ends 22 bytes into the data of Row1; the last
    // leaves one of the four data bytes of End.
    for (const qsizetype size : {qsizetype(45), bytes.indexOf("Row1") + 30, bytes.size() - 3}) {
        PutFile(path, bytes.left(size));
        TRows loaded;
        TTagFile file(richtNil, &loaded);
        try {
            file.LoadFile(path);
            FAIL() << "read " << size << " bytes";
        } catch (const EMorvellant &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(path));
        }
        EXPECT_EQ(file.LoadError(), leExcept) << size;
    }

    // Cut where a chunk ends: every chunk reads, but the file has no end.
    PutFile(path, bytes.left(bytes.lastIndexOf(CS + QByteArray("\x08\x00\x00\x00", 4))));
    TRows loaded;
    TTagFile file(richtNil, &loaded);
    file.LoadFile(path);
    // The checksum chunk is gone too, and this gives leCheck without an exception.
    EXPECT_EQ(file.LoadError(), leCheck);
}

TEST_F(TaggedFile, ChunksOfNewerProgramsMakeItANewerFile)
{
    const QString path = Saved();
    EditChunks(path, [&](TChunks &chunks) {
        // The known part of the longer chunk is read and the 48 extra bytes are passed over, which
        // gives leNewer.
        Find(chunks, "Prop")->Data = PropBytes(*rule) + QByteArray(48, '\x5a');
    });
    TRows loaded;
    TTagFile file(richtNil, &loaded);
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leNewer);
    EXPECT_EQ(PropBytes(*file.Rule()), PropBytes(*rule));

    Saved();
    EditChunks(path, [&](TChunks &chunks) { chunks.insert(chunks.begin() + 7, TChunk{"Zzzz", "new"}); });
    file.LoadFile(path);
    // A whole unknown chunk gives leNewer2 instead, and the limits are still read correctly.
    EXPECT_EQ(file.LoadError(), leNewer2);
    EXPECT_EQ(LimitBytes(*file.Rule()), LimitBytes(*rule));

    // Under the debug flags the skipped records make the same outcome.
    Saved();
    SetDebugFlags(TDebugFlags{debugKeineGrenzwerteLaden});
    TTagFile flagged(richtNil, &loaded);
    flagged.LoadFile(path);
    EXPECT_EQ(flagged.LoadError(), leNewer2);
    const PRule fresh = TRule::CreateRule(richtTutG);
    fresh->LoadDefault();
    // The limits of the file were skipped, so the loaded rule has the defaults of its standard.
    EXPECT_EQ(LimitBytes(*flagged.Rule()), LimitBytes(*fresh));
}

TEST_F(TaggedFile, OldFilesAreUpgraded)
{
    const QString path = Saved();
    TResItem summary = rule->Res[0];
    QByteArray summaryBytes(TResItem::Size, '\0');
    summary.Encode(reinterpret_cast<std::uint8_t *>(summaryBytes.data()), rcTut);
    EditChunks(path, [&](TChunks &chunks) {
        // The upgrade of the second maximum depends on this version: the end of the test loads the
        // same zero under 1.07.04 and it stays.
        chunks[0].Data = HeaderOfVersion("1.07.03");
        // The summary in item 4 and no item 0, no second chart maximum, no measuring kind but one
        // in the first box slot, four bytes of synchronisation.
        for (TChunk &chunk : chunks)
            if (chunk.Tag == "Res0")
                chunk = {"Res4", summaryBytes};
        QByteArray limit = LimitBytes(*rule);
        // The second maximum is a double at offset 28; in this old version a zero there is
        // replaced by the default of the standard.
        qToLittleEndian(0.0, limit.data() + 28);
        Find(chunks, "Lim ")->Data = limit;
        QByteArray prop = PropBytes(*rule);
        qToLittleEndian<std::int32_t>(-1, prop.data() + 448);
        Find(chunks, "Prop")->Data = prop;
        Find(chunks, "Cap1")->Data[6] = 2;
        // Four bytes hold the number alone, 0x11 being 17; the load then supplies smDataBase as
        // the mode.
        Find(chunks, "Sync")->Data = QByteArray("\x11\0\0\0", 4);
    });
    TRows loaded;
    TTagFile file(richtNil, &loaded);
    file.LoadFile(path);
    ASSERT_EQ(file.LoadError(), leOk);
    const TRule &upgraded = *file.Rule();
    EXPECT_TRUE(upgraded.Res[0].Exists);
    EXPECT_FALSE(upgraded.Res[4].Exists);
    EXPECT_EQ(upgraded.Res[0].Tut.Fmax, rule->Res[0].Tut.Fmax);
    EXPECT_EQ(upgraded.Limit.Bas.Fmax2, DefaultLimits(richtTutG).Bas.Fmax2);
    EXPECT_EQ(upgraded.MeasKind(), 2);
    EXPECT_EQ(file.FileInfo().SyncInfo, (TSyncInfo{17, smDataBase}));

    // From 1.07.04 on the second maximum 0 is the user's.
    EditChunks(path, [&](TChunks &chunks) { chunks[0].Data = HeaderOfVersion("1.07.04"); });
    file.LoadFile(path);
    EXPECT_EQ(file.Rule()->Limit.Bas.Fmax2, 0.0);
}

TEST_F(TaggedFile, BoxRecordsOfOlderFiles)
{
    const QString path = Saved();
    TSenItem expected = rule->Sen[1];
    std::array<std::uint8_t, TSenItem::Size> block;
    expected.Encode(block.data());
    QByteArray old(98, '\0');
    // Builds the 98-byte record from the present block: bytes 0 to 27 stay in place, 29 to 61 move
    // to 32, byte 28 goes to 65, and 64 to 95 go to 66. Bytes 28 to 31 of the old record stay
    // zero.
    std::copy_n(block.begin(), 28, old.begin());
    std::copy_n(block.begin() + 29, 33, old.begin() + 32);
    old[65] = char(block[28]);
    std::copy_n(block.begin() + 64, 32, old.begin() + 66);
    EditChunks(path, [&](TChunks &chunks) {
        // The three chunks of box 2 must go, so that Sen2 is the one source for Sen[1]; tags count
        // from 1, the array from 0.
        TChunks kept;
        for (const TChunk &chunk : chunks)
            if (!chunk.Tag.startsWith("Inf2") && !chunk.Tag.startsWith("Cap2") &&
                !chunk.Tag.startsWith("Val2"))
                kept.push_back(chunk);
        kept.insert(kept.begin() + 8, TChunk{"Sen2", old});
        chunks = kept;
    });
    TRows loaded;
    TTagFile file(richtNil, &loaded);
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leOk);
    // The last byte of the box header has no place in the old record: it keeps the default 12.
    EXPECT_EQ(file.Rule()->Sen[1], expected);
}

TEST_F(TaggedFile, SyncRewriteKeepsEveryOtherChunk)
{
    const QString path = Saved();
    EditChunks(path, [&](TChunks &chunks) {
        chunks.insert(chunks.begin() + 3, TChunk{"Zzzz", "from a newer program"});
        chunks.erase(chunks.begin() + 1); // no Sync chunk yet
    });
    const TChunks before = ReadChunks(path);

    TTagSyncFile sync(richtNil);
    sync.LoadFile(path);
    // The unknown chunk makes this a newer file, but unlike leToNew that does not stop the rewrite
    // below.
    EXPECT_EQ(sync.LoadError(), leNewer2);
    EXPECT_EQ(sync.Rule()->Bemerkung, QString()); // without rows the remark is not read
    sync.SetSyncInfo(smDataBase, 4711);
    sync.Rule()->Prop.Bas.Objekt = string64(QStringLiteral("Tor 4"));
    sync.Synchronisierung(false);

    TChunks after = ReadChunks(path);
    // The new Sync chunk goes in at index 1, so chunk i of the old file is now at i + 1. The loop
    // leaves out the last two chunks, as the checksum has to differ. Of Prop just the tag is
    // compared. The number 4711 is 0x1267, hence the bytes 67 12.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[1].Tag, "Sync");
    EXPECT_EQ(after[1].Data, QByteArray("\x67\x12\0\0\x01\0\0\0", 8));
    for (std::size_t i = 1; i < before.size() - 2; ++i) {
        EXPECT_EQ(after[i + 1].Tag, before[i].Tag) << i;
        if (before[i].Tag != "Prop") {
            EXPECT_EQ(after[i + 1].Data, before[i].Data) << before[i].Tag.constData();
        }
    }
    TRows loaded;
    TTagFile file(richtNil, &loaded);
    file.LoadFile(path);
    EXPECT_EQ(file.LoadError(), leNewer2); // the unknown chunk, not a checksum fault
    EXPECT_EQ(file.Rule()->Prop.Bas.Objekt.ToString(), "Tor 4");
    EXPECT_EQ(file.Rule()->Prop.Bas.Pruefer.ToString(), "Jörg Prüfer");
    EXPECT_EQ(file.FileInfo().SyncInfo, (TSyncInfo{4711, smDataBase}));
    ExpectSameRows(rows, loaded);

    // Without properties only the synchronisation changes.
    sync.Rule()->Prop.Bas.Objekt = string64(QStringLiteral("Tor 5"));
    // The 0 passed here is not taken over: the mode changes and the number 4711 stays.
    sync.SetSyncInfo(smUnSync, 0);
    sync.Synchronisierung(true);
    file.LoadFile(path);
    EXPECT_EQ(file.Rule()->Prop.Bas.Objekt.ToString(), "Tor 4");
    EXPECT_EQ(file.FileInfo().SyncInfo, (TSyncInfo{4711, smUnSync}));
}

TEST_F(TaggedFile, FailedWritesLeaveThePreviousFile)
{
    const QString path = Saved();
    const QByteArray before = FileBytes(path);

    TTagSyncFile sync(richtNil);
    sync.LoadFile(path);
    sync.SetSyncInfo(smDataBase, 99);
    {
        // Half the old size makes both writes fail part way. The limit ends with this block,
        // before the file is edited again below.
        TFileSizeLimit limit(before.size() / 2);
        EXPECT_THROW(sync.Synchronisierung(false), EMorvellant);

        rule->Bemerkung = QStringLiteral("geändert");
        TTagFile file(richtNil, &rows);
        file.SetRule(rule);
        try {
            file.SaveFile(path);
            FAIL() << "saved beyond the size limit";
        } catch (const EMorvellant &e) {
            EXPECT_EQ(e.message(), "Die Datei \"m.qzd\" konnte nicht gespeichert werden.");
            EXPECT_TRUE(ErrorChain(e).join(QLatin1Char('|')).endsWith(TFileSizeLimit::Reason()))
                << ErrorChain(e).join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_EQ(FileBytes(path), before);
    // The listing shows that the failed writes left no partly written file behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.qzd")});

    // A file too new to be read is not rewritten.
    EditChunks(path, [&](TChunks &chunks) { chunks[0].Data = HeaderOfVersion("1.09.00"); });
    const QByteArray tooNew = FileBytes(path);
    TTagSyncFile newer(richtNil);
    newer.LoadFile(path);
    EXPECT_EQ(newer.LoadError(), leToNew);
    // Even the rewrite without properties throws after leToNew, and the file keeps its bytes.
    EXPECT_THROW(newer.Synchronisierung(true), EMorvellant);
    EXPECT_EQ(FileBytes(path), tooNew);
}
