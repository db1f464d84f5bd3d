/*
 * Tests what TQzFile does around a format: creating folders, recording user and version, wrapping
 * errors, keeping the file state and managing the rule. TStandardFile supplies the smallest
 * possible format, whose public switches let a test choose how writing or reading ends. SaveFile
 * leads to WriteFormat and LoadFile to ReadFormat, which sets the load error and the rule;
 * depending on these two, the base class then calls AfterLoad or leaves it out, and a counter
 * shows which.
 */
#include "measurement/Files.Types.h"

#include "foundation/base/TextUtils.h"
#include "measurement/Files.Tags.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using MeasSample::FileBytes;

namespace {

// A minimal format over the chunk container: the standard in one chunk. It can be told to fail
// half-way through writing, to end reading with a given load error, or to give no rule.
class TStandardFile : public TQzFile
{
public:
    using TQzFile::TQzFile;
    TFileFormat FileFormat() const override { return ftTxt; }

    bool failWrite = false;
    TLoadError outcome = leOk;
    bool giveRule = true;
    int afterLoads = 0;

protected:
    void WriteFormat(const QString &fileName) override
    {
        TTagFileWriter writer(fileName, nullptr);
        const std::int32_t standard = FRule->Richtlinie();
        writer.Save(tagRule, 4, &standard);
        // The chunk has been handed to the writer but not committed, so this failure must leave an
        // existing file as it was.
        if (failWrite)
            throw ERangeError();
        writer.Commit();
    }

    void ReadFormat(const QString &fileName) override
    {
        TTagFileReader reader(fileName, nullptr);
        reader.LoadTag();
        std::int32_t standard = 0;
        reader.Load(&standard, 4);
        FLoadError = outcome;
        if (giveRule)
            NewRuleChecked(standard);
        else
            SetRule(nullptr);
    }

    void AfterLoad() override
    {
        ++afterLoads;
        // The base version has to run too, otherwise the test would replace the steps it counts.
        TQzFile::AfterLoad();
    }
};

class FileBase : public testing::Test
{
protected:
    QString Path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

// Rethrows the stored exception to check its type and returns a copy. Another type is recorded as
// a test failure and gives an E made from an empty text, so E needs a constructor from QString.
// The pointer must not be null, as std::rethrow_exception requires an exception.
template <class E>
E Caught(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "another exception";
    }
    return E(QString());
}

} // namespace

TEST_F(FileBase, SaveCreatesTheFolderAndRecordsWhoWroteWhat)
{
    TStandardFile file(richtTutH);
    EXPECT_EQ(file.GetFileState(), fsEmpty);
    const QString path = Path(QStringLiteral("a/b/m.tst"));
    file.SaveFile(path);

    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(file.WorkFileName(), path);
    EXPECT_EQ(file.GetFileState(), fsOk);
    EXPECT_EQ(file.FileInfo().FileUser, GetWindowsUserName());
    EXPECT_EQ(file.FileInfo().QzVers, ProgramVersion());
    // One chunk: 4 bytes of tag, 4 of size and 4 for the standard.
    EXPECT_EQ(file.FileInfo().FileProp.FileSize, 12);
    EXPECT_GT(file.FileInfo().FileProp.WriteTime, 40000.0);

    TStandardFile loaded(richtNil);
    EXPECT_EQ(loaded.GetRule(), nullptr);
    loaded.LoadFile(path);
    EXPECT_EQ(loaded.LoadError(), leOk);
    EXPECT_EQ(loaded.Rule()->Richtlinie(), richtTutH);
    EXPECT_EQ(loaded.afterLoads, 1);
    // This format stores just the standard, so the user name does not come back from the file.
    EXPECT_EQ(loaded.FileInfo().FileUser, QString());
}

TEST_F(FileBase, AFolderThatCannotBeMadeIsNamed)
{
    // A plain file stands where a folder is needed. The message then names the whole file path,
    // not the folder.
    QFile blocker(Path(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = Path(QStringLiteral("plain/sub/m.tst"));
    TStandardFile file(richtKein);
    try {
        file.SaveFile(path);
        FAIL() << "saved";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Das Verzeichnis \"%1\" ist nicht erstellbar").arg(path));
    }
    EXPECT_EQ(file.GetFileState(), fsEmpty);
}

TEST_F(FileBase, AFailedSaveKeepsTheOldFileAndNamesIt)
{
    const QString path = Path(QStringLiteral("m.tst"));
    TStandardFile file(richtKfz1);
    file.SaveFile(path);
    const QByteArray before = FileBytes(path);

    // With another standard, a file that was overwritten after all would differ in its bytes.
    file.NewRule(richtBahn);
    file.failWrite = true;
    try {
        file.SaveFile(path);
        FAIL() << "saved";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"m.tst\" konnte nicht gespeichert werden."));
        // Called for its check of the type; the returned copy is not needed.
        Caught<ERangeError>(e.InnerException());
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.tst")});
}

TEST_F(FileBase, AReaderThatRaisesLeavesLeExcept)
{
    const QString path = Path(QStringLiteral("missing.tst"));
    TStandardFile file(richtKein);
    try {
        file.LoadFile(path);
        FAIL() << "loaded";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(path));
        Caught<ETagFile>(e.InnerException());
    }
    EXPECT_EQ(file.LoadError(), leExcept);
    // The read failed before it reached a rule, so the one from the constructor is still there.
    EXPECT_EQ(file.Rule()->Richtlinie(), richtKein);
}

TEST_F(FileBase, FilesThatWereNotReadSkipTheAfterLoadSteps)
{
    const QString path = Path(QStringLiteral("m.tst"));
    TStandardFile(richtAufz).SaveFile(path);
    for (const TLoadError outcome : {leToOld, leToNew, leFormat}) {
        TStandardFile file(richtKein);
        file.outcome = outcome;
        file.giveRule = false;
        file.LoadFile(path);
        EXPECT_EQ(file.LoadError(), outcome);
        EXPECT_EQ(file.afterLoads, 0);
    }
    // With these outcomes the content was read and a rule exists, so the steps after loading do
    // run.
    for (const TLoadError outcome : {leNewer, leNewer2, leCheck}) {
        TStandardFile file(richtKein);
        file.outcome = outcome;
        file.LoadFile(path);
        EXPECT_EQ(file.LoadError(), outcome);
        EXPECT_EQ(file.afterLoads, 1);
    }
    TStandardFile ruleless(richtKein);
    // The outcome stays leOk here, but a load that ends without a rule is turned into leFormat.
    ruleless.giveRule = false;
    ruleless.LoadFile(path);
    EXPECT_EQ(ruleless.LoadError(), leFormat);
    EXPECT_EQ(ruleless.afterLoads, 0);
}

TEST_F(FileBase, RulesAreKeptReplacedOrConverted)
{
    TStandardFile file(richtKom);
    file.Rule()->Prop.Bas.Objekt = string64(QStringLiteral("Bus 7"));
    file.Rule()->Bemerkung = QStringLiteral("vorn");
    const TRule *first = file.Rule();

    // Asking for the standard already in use keeps the same object and its contents, which the
    // pointer comparison shows.
    file.NewRule(richtKom);
    EXPECT_EQ(file.Rule(), first);
    EXPECT_EQ(file.Rule()->Prop.Bas.Objekt.ToString(), "Bus 7");

    file.ConvertRule(richtKomX);
    EXPECT_EQ(file.Rule()->Richtlinie(), richtKomX);
    EXPECT_EQ(file.Rule()->Prop.Bas.Objekt.ToString(), "Bus 7");
    EXPECT_EQ(file.Rule()->Bemerkung, "vorn");

    // Numbers outside the known standards, 200 and -1, give a new rule of richtNil, and the old
    // properties are gone.
    file.NewRuleChecked(200);
    EXPECT_EQ(file.Rule()->Richtlinie(), richtNil);
    EXPECT_EQ(file.Rule()->Prop.Bas.Objekt.ToString(), "");
    file.NewRuleChecked(-1);
    EXPECT_EQ(file.Rule()->Richtlinie(), richtNil);
    file.NewRuleChecked(richtTutJ);
    EXPECT_EQ(file.Rule()->Richtlinie(), richtTutJ);

    const PRule shared = TRule::CreateRule(richtDB);
    file.SetRule(shared);
    // The file shares ownership of the rule and makes no copy: one reference is here, the other in
    // the file.
    EXPECT_EQ(shared.use_count(), 2);
}

TEST_F(FileBase, SyncInfoAndClear)
{
    TStandardFile file(richtKein);
    file.SetSyncInfo(smDataBase, 17);
    EXPECT_EQ(file.FileInfo().SyncInfo, (TSyncInfo{17, smDataBase}));
    // The 99 is ignored: with smExpress just the mode changes, whereas smDataBase above also set
    // the number.
    file.SetSyncInfo(smExpress, 99);
    EXPECT_EQ(file.FileInfo().SyncInfo, (TSyncInfo{17, smExpress}));

    file.FileInfo().FileUser = QStringLiteral("someone");
    file.SetFileState(fsChanged);
    file.Clear();
    EXPECT_EQ(file.FileInfo().FileUser, QString());
    EXPECT_EQ(file.FileInfo().FileApp, "Morvellant");
    EXPECT_EQ(file.FileInfo().SyncInfo, TSyncInfo());
    EXPECT_EQ(file.GetFileState(), fsEmpty);
    EXPECT_EQ(file.LoadError(), leOk);
}
