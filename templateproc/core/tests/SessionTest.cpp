#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Session.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

// The trailing slash lets a test append a file name directly.
QString ZepFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Zep/");
}

// Counts the servers that run, as the local HTTP server would be started and stopped.
class CountedServer : public ISessionServer
{
public:
    // The count follows the object's lifetime: up when built, down when destroyed. It is held by
    // reference, so the number must outlive the server.
    explicit CountedServer(int &running) : FRunning(running) { ++FRunning; }
    ~CountedServer() override { --FRunning; }
    QString URL() const override { return QStringLiteral("http://localhost/"); }
    void SetData(std::shared_ptr<TProvider>, const QStringList &) override {}

private:
    int &FRunning;
};

class Session : public testing::Test
{
protected:
    // The factory ignores its flag and only captures the fixture; each call builds one more
    // counted server.
    Session() : session([this](bool) { return std::make_unique<CountedServer>(running); }) {}

    // Declared before the session and therefore destroyed after it, so a server that is still
    // running at the end can count itself down.
    int running = 0;
    TSession session;
};

TEST_F(Session, PathsJoinRelativeNamesOnly)
{
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), QStringLiteral("b.xml")), QStringLiteral("/a/b.xml"));
    // A folder that already ends in a slash gets no second one. Absolute names and URLs below
    // ignore the folder, and an empty name stays empty instead of becoming the folder.
    EXPECT_EQ(JoinPath(QStringLiteral("/a/"), QStringLiteral("b.xml")), QStringLiteral("/a/b.xml"));
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), QStringLiteral("/c/b.xml")), QStringLiteral("/c/b.xml"));
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), QStringLiteral("http://x/b")), QStringLiteral("http://x/b"));
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), QString()), QString());
    EXPECT_EQ(InsertBeforeExtension(QStringLiteral("/t/x.xml"), QStringLiteral("-Result")),
              QStringLiteral("/t/x-Result.xml"));
    // The dot belongs to the folder, not to the file, so the suffix goes to the end.
    EXPECT_EQ(InsertBeforeExtension(QStringLiteral("/t.d/x"), QStringLiteral("-Result")),
              QStringLiteral("/t.d/x-Result"));
}

TEST_F(Session, ResultLiesBesideTheTemplateWithResultSuffix)
{
    session.Template = QStringLiteral("/T/x.xml");
    session.TemplatePath().SetByLoad(session.Template);
    EXPECT_EQ(session.TargetName().Auto(), QStringLiteral("/T/x-Result.xml"));
}

TEST_F(Session, ErrorPageIsNamedWithoutTemplate)
{
    session.TemplatePath().SetByCall(QStringLiteral("/T"));
    session.TargetName().SetIsError(true);
    // Without a template there is no name to derive, so a fixed one is used, and the error flag
    // alone switches between the two.
    EXPECT_EQ(session.TargetName().Auto(), QStringLiteral("/T/ZEP-Error.htm"));
    session.TargetName().SetIsError(false);
    EXPECT_EQ(session.TargetName().Auto(), QStringLiteral("/T/ZEP-Result.htm"));
}

TEST_F(Session, ResultAimedAtTheProgramFolderGoesToTheZepFolder)
{
    const QString saved = QDir::currentPath();
    // The relative target is resolved against the current folder, so Auto() has to be called while
    // that is the program folder. It is set back before the check, so a failed expectation cannot
    // leave other tests in the wrong folder.
    ASSERT_TRUE(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    session.TargetName().SetByCall(QStringLiteral("a.htm"));
    const QString result = session.TargetName().Auto();
    QDir::setCurrent(saved);
    EXPECT_EQ(result, ZepFolder() + QStringLiteral("a.htm"));
}

TEST_F(Session, HtmlNameOfOtherTypesIsATemporaryHtmlFile)
{
    // Only an .htm name without another type is used as it is. A type set explicitly beats the
    // extension: "out.htm" with ftPdf still needs a temporary HTML file.
    const struct
    {
        const char *name;
        TFileType type;
        const char *html;
    } cases[] = {
        {"out.pdf", ftNone, "out-Temp.html"},
        {"out", ftNone, "out-Temp.html"},
        {"out.htm", ftNone, "out.htm"},
        {"out.htm", ftPdf, "out-Temp.html"},
    };
    for (const auto &c : cases) {
        TSession own;
        own.TargetName().SetByCall(QString::fromUtf8(c.name));
        own.TargetName().SetType(c.type);
        EXPECT_EQ(own.TargetName().HtmlName(), QString::fromUtf8(c.html)) << c.name;
    }
}

TEST_F(Session, FoldersFollowTheTemplateFolder)
{
    session.TemplatePath().SetByCall(QStringLiteral("/T"));
    // A relative folder set by rule hangs below the template folder, here /T/data, while an
    // absolute one stands alone. The plugin folder has no value of its own and falls back to the
    // template folder.
    session.SourcePath().SetByRule(QStringLiteral("data"));
    session.IncludePath().SetByRule(QStringLiteral("/I"));
    EXPECT_EQ(session.SourcePath().Expand(QStringLiteral("s.xml")), QStringLiteral("/T/data/s.xml"));
    EXPECT_EQ(session.IncludePath().Expand(QStringLiteral("i.xml")), QStringLiteral("/I/i.xml"));
    EXPECT_EQ(session.PluginPath().Expand(QStringLiteral("p.so")), QStringLiteral("/T/p.so"));
    // Without its own value the media folder follows the source folder. Once set to "media" it
    // hangs below the template folder, giving /T/media and not /T/data/media.
    EXPECT_EQ(session.MediaPath().Expand(QStringLiteral("m.png")), QStringLiteral("/T/data/m.png"));
    session.MediaPath().SetByRule(QStringLiteral("media"));
    EXPECT_EQ(session.MediaPath().Expand(QStringLiteral("m.png")), QStringLiteral("/T/media/m.png"));
    session.TargetPath().SetByRule(QStringLiteral("out"));
    session.ReportPath().SetByRule(QStringLiteral("logs"));
    // Reports hang below the output folder, which itself hangs below the template folder: /T, then
    // out, then logs.
    EXPECT_EQ(session.ReportPath().Expand(QStringLiteral("r.xml")), QStringLiteral("/T/out/logs/r.xml"));
    EXPECT_EQ(session.SourcePath().PathInfo(), QStringLiteral("/T/data/"));
    EXPECT_EQ(session.TemplatePath().Expand(QStringLiteral("../x/./y.xml")), QStringLiteral("/x/y.xml"));
}

TEST_F(Session, FixedFoldersIgnoreRulesUntilMadeAutomatic)
{
    session.SourcePath().SetByCall(QStringLiteral("/client"));
    // A folder set by call wins, and the rule's value is ignored without an error.
    session.SourcePath().SetByRule(QStringLiteral("/rule"));
    EXPECT_EQ(session.SourcePath().Value(), QStringLiteral("/client"));
    // A question mark makes the folder automatic again: the client's value is gone and rules take
    // effect once more.
    session.SourcePath().SetByCall(QStringLiteral("?"));
    EXPECT_FALSE(session.SourcePath().Given());
    session.SourcePath().SetByRule(QStringLiteral("/rule"));
    EXPECT_EQ(session.SourcePath().Value(), QStringLiteral("/rule"));
    EXPECT_TRUE(session.DirtySysInfo);
    // An empty explicit rule value keeps the current folder but fixes it, so the next rule is
    // ignored.
    session.SourcePath().SetByRuleExpl(QString());
    session.SourcePath().SetByRule(QStringLiteral("/other"));
    EXPECT_EQ(session.SourcePath().Value(), QStringLiteral("/rule"));
}

TEST_F(Session, LockedOutputRefusesRuleChanges)
{
    session.TemplatePath().SetByCall(QStringLiteral("/T"));
    // The lock also covers the target name, and it freezes the folder as resolved at this moment.
    // That is why the template folder is set before it, and why changing it to /Other afterwards
    // no longer moves the output from /T.
    session.TargetPath().SetLock();
    EXPECT_EQ(Caught<EZelError>([&] { session.TargetPath().SetByRule(QStringLiteral("/x")); }).message(),
              QStringLiteral("Der Wert für Output darf hier nicht mehr verändert werden"));
    EXPECT_EQ(Caught<EZelError>([&] { session.TargetName().SetByRule(QStringLiteral("y.htm")); }).message(),
              QStringLiteral("Der Wert für Target darf hier nicht mehr verändert werden"));
    EXPECT_EQ(session.TargetPath().Expand(QStringLiteral("r.htm")), QStringLiteral("/T/r.htm"));
    session.TemplatePath().SetByCall(QStringLiteral("/Other"));
    EXPECT_EQ(session.TargetPath().Expand(QStringLiteral("r.htm")), QStringLiteral("/T/r.htm"));
}

TEST_F(Session, AbsoluteTargetNameMovesTheOutputFolder)
{
    // The absolute name is split: its folder part becomes the output folder, and the extension
    // decides the file type.
    session.TargetName().SetByRule(QStringLiteral("/out/r.pdf"));
    EXPECT_EQ(session.TargetPath().Value(), QStringLiteral("/out/"));
    EXPECT_EQ(session.TargetName().FileType(), ftPdf);
    EXPECT_EQ(session.TargetName().Auto(), QStringLiteral("/out/r.pdf"));
}

TEST_F(Session, LanguageVersions)
{
    session.SetVersion(QStringLiteral("2.0"));
    EXPECT_EQ(session.ZelVersion, vers20);
    // An empty version keeps the one set before. The name must match in full, so "2" is refused
    // although "2.0" exists.
    session.SetVersion(QString());
    EXPECT_EQ(session.ZelVersion, vers20);
    EXPECT_EQ(Caught<EZelError>([&] { session.SetVersion(QStringLiteral("2")); }).message(),
              QStringLiteral("Die ZEL Sprachversion \"2\" ist nicht definiert"));
}

TEST_F(Session, SavingNeedsARealFileAndCreatesItsFolder)
{
    EXPECT_FALSE(session.CanSaveFile(QString()));
    // Empty names, names starting with "null:" and URLs are not files to save; the URL scheme is
    // recognised in capitals too.
    EXPECT_FALSE(session.CanSaveFile(QStringLiteral("null:x")));
    EXPECT_FALSE(session.CanSaveFile(QStringLiteral("HTTP://host/x")));
    EXPECT_TRUE(session.CanSaveFile(QStringLiteral("/tmp/x")));
    QTemporaryDir dir;
    QStringList told;
    session.OnSaveFile = [&](int level, const QString &name) {
        told << QStringLiteral("%1 %2").arg(level).arg(name);
    };
    const QString file = dir.filePath(QStringLiteral("a/b/c.htm"));
    // Creates both missing folders, a and a/b, and tells the callback once, with level 0 for an
    // outermost session.
    session.BeforeSaveFile(file);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a/b"))).exists());
    EXPECT_EQ(told, QStringList{QStringLiteral("0 ") + file});
    const QString blocked = dir.filePath(QStringLiteral("file"));
    // A plain file now stands where a folder is needed, so creating the folder has to fail. The
    // temporary QFile closes the file at the end of the statement.
    QFile(blocked).open(QIODevice::WriteOnly);
    EXPECT_EQ(
        Caught<EZelError>([&] { session.BeforeSaveFile(blocked + QStringLiteral("/x.htm")); }).message(),
        QStringLiteral("Das Verzeichnis \"%1/\" kann nicht erstellt werden").arg(blocked));
}

TEST_F(Session, OutSourceFileIsTakenOnce)
{
    session.SetOutSourceFile(QStringLiteral("a.xml"));
    // The first name wins and a later one is ignored. With ReportsNoSourceFile not even the first
    // is taken.
    session.SetOutSourceFile(QStringLiteral("b.xml"));
    EXPECT_EQ(session.OutSourceFile, QStringLiteral("a.xml"));
    TSession other;
    other.CreateReports = TSession::ReportsNoSourceFile;
    other.SetOutSourceFile(QStringLiteral("a.xml"));
    EXPECT_TRUE(other.OutSourceFile.isEmpty());
}

TEST_F(Session, SharedServerOutlivesAPrivateStop)
{
    // The first argument starts or stops the server, the second says whether the request is
    // private. A private stop leaves the shared server running; only the shared stop ends it.
    session.InvokeHttpServer(true, false);
    EXPECT_EQ(running, 1);
    EXPECT_TRUE(session.ServerPresent());
    session.InvokeHttpServer(false, true);
    EXPECT_EQ(running, 1);
    session.InvokeHttpServer(false, false);
    EXPECT_EQ(running, 0);
}

TEST_F(Session, SharedStartMakesAPrivateServerShared)
{
    session.InvokeHttpServer(true, true);
    EXPECT_TRUE(session.ServerIsPrivate());
    // A private server runs but does not count as present, and the shared stop below does not
    // touch it.
    EXPECT_FALSE(session.ServerPresent());
    session.InvokeHttpServer(false, false);
    EXPECT_EQ(running, 1);
    // The shared start takes over the running server instead of building a second one, so the
    // count stays at 1. From here on only a shared stop ends it.
    session.InvokeHttpServer(true, false);
    EXPECT_FALSE(session.ServerIsPrivate());
    EXPECT_EQ(running, 1);
    session.InvokeHttpServer(false, true);
    EXPECT_EQ(running, 1);
    session.InvokeHttpServer(false, false);
    EXPECT_EQ(running, 0);
}

TEST_F(Session, ChildTakesFoldersSettingsLimitsAndNumbers)
{
    session.TemplatePath().SetByCall(QStringLiteral("/T"));
    session.SourcePath().SetByRule(QStringLiteral("data"));
    session.SetDebug(TSession::DebugReport);
    session.InvokeHttpServer(true, false);
    session.SourceAsUtc = true;
    session.MaxLevel = 2;
    session.MaxNesting = 3;
    session.MaxIterate = 4;
    session.CommandTimeout = 5;
    session.CommandOutputLimit = 6;
    TSession child;
    session.AssignTo(child, {});
    EXPECT_EQ(child.SourcePath().Expand(QStringLiteral("s.xml")), QStringLiteral("/T/data/s.xml"));
    // Folders handed down are fixed in the child, so its rules cannot move them.
    child.SourcePath().SetByRule(QStringLiteral("other"));
    EXPECT_EQ(child.SourcePath().Value(), QStringLiteral("data"));
    EXPECT_EQ(child.Level, 1);
    EXPECT_EQ(child.Index(), 1);
    EXPECT_TRUE(child.SourceAsUtc);
    EXPECT_TRUE(child.HasReport());
    EXPECT_TRUE(child.ServerPresent());
    TSession grandChild;
    // With inhNoPath the grandchild gets the settings but no folders.
    child.AssignTo(grandChild, TInhTypes{inhNoPath});
    // The limits reach the grandchild unchanged: no nested run is bounded less than its caller.
    EXPECT_EQ((std::array{grandChild.MaxLevel, grandChild.MaxNesting, grandChild.MaxIterate,
                          grandChild.CommandTimeout, int(grandChild.CommandOutputLimit)}),
              (std::array{2, 3, 4, 5, 6}));
    EXPECT_FALSE(grandChild.SourcePath().Given());
    // Hands the numbering back to the parent. The child has index 1 and the grandchild used up the
    // next number, so the second child gets 3 and no index occurs twice in a run.
    session.AssignFrom(child);
    TSession second;
    session.AssignTo(second, {});
    EXPECT_EQ(second.Index(), 3);
}

TEST_F(Session, CatalogOnlyForTheOutermostSession)
{
    TSession child;
    session.AssignTo(child, {});
    // Of the two flags only the session log takes effect in a child. Naming a catalog file in the
    // outermost session is enough to get a catalog there.
    child.SetDebug(TSession::DebugCatalog | TSession::DebugSessionLog);
    EXPECT_FALSE(child.HasCatalog());
    EXPECT_TRUE(child.HasSessionLog());
    session.CatalogStore().SetByRule(QStringLiteral("cat.xml"));
    EXPECT_TRUE(session.HasCatalog());
}

TEST_F(Session, ClearPreparesANewRun)
{
    session.Template = QStringLiteral("/T/x.xml");
    // The lock would refuse changes by rule in the next run, so Clear must lift it along with the
    // template name and the report file. The language version goes back to vers30.
    session.TargetPath().SetLock();
    session.ReportStore().SetByCall(QStringLiteral("r.xml"));
    session.Clear();
    EXPECT_TRUE(session.Template.isEmpty());
    EXPECT_FALSE(session.TargetPath().Lock());
    EXPECT_FALSE(session.ReportStore().Given());
    EXPECT_FALSE(session.HasReport());
    EXPECT_EQ(session.ZelVersion, vers30);
    EXPECT_TRUE(session.Empty);
}

} // namespace
