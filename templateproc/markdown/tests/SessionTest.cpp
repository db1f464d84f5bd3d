/*
 * Covers what a session keeps between questions: its source with the end sentinel, the stores of
 * definitions, the answers of its text searches and the link between session, parser and finders.
 * Definitions are made by the tests and stay theirs; the stores merely refer to them. Many checks
 * ask the same thing twice, after a new source, a Clear or an included file, because a kept answer
 * or a session left deployed would show up there. The set of positions is tested the same way.
 */
#include "MdTestKit.h"

#include "foundation/base/Exceptions.h"
#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.PositionSet.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

using namespace MdTest;

namespace {

// Returns an element without a parent; the caller owns it and has to keep it alive as long as a
// store refers to it.
TElement *Definition(const QString &name, const QString &value)
{
    return new TString(nullptr, 0, name, value);
}

// A failed ASSERT leaves this helper but not the test that called it. The file is closed, and its
// bytes are written out, when the QFile goes out of scope.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(DefineTest, SortedSetFindsTheLastEnteredOfEqualNames)
{
    // Declared before the set, so the elements outlive it: the set holds plain pointers and frees
    // nothing.
    std::vector<std::unique_ptr<TElement>> owners;
    TDefineSet set(nullptr, 0);
    // Three spellings of one name are entered, with "A" and "b" in between, so the set has to sort
    // and keep the age of equal names at once.
    for (const auto &[name, value] : std::vector<std::pair<QString, QString>>{
             {"Link", "1"}, {"b", "b"}, {"link", "2"}, {"A", "a"}, {"LINK", "3"}, {"_", "_"}}) {
        owners.emplace_back(Definition(name, value));
        set.Add(owners.back().get());
    }
    auto value = [&](const QString &name) {
        TElement *found = set.FindDefine(name);
        return found ? found->GetText() : QStringLiteral("none");
    };
    // Lookup ignores case, and of the three equal names the one entered last answers.
    EXPECT_EQ(value("lInK"), QStringLiteral("3"));
    EXPECT_EQ(value("a"), QStringLiteral("a"));
    EXPECT_EQ(value("B"), QStringLiteral("b"));
    // This tells which case the names are compared in: "_" has code 95, above "Z" (90) but below
    // "a" (97), so comparing in lower case would put it first.
    EXPECT_EQ(value("_"), QStringLiteral("_")) << "'_' sorts after the upper-case letters";
    EXPECT_EQ(value("lin"), QStringLiteral("none"));
    EXPECT_EQ(owners.front()->Parent(), nullptr) << "the set does not become the parent";
    QStringList order;
    for (const TElement *element : *set.Elements())
        order.append(element->Name());
    // Among equal names the newest stands first, which is how the lookup comes to prefer it.
    EXPECT_EQ(order, QStringList({"A", "b", "LINK", "link", "Link", "_"}));
}

TEST(DefineTest, StoreKeepsFootnotesInOrderAndForgetsWithoutFreeing)
{
    TKit kit;
    kit.AddStandard();
    kit.Parse(QStringLiteral("x"));
    TDefineStore &store = kit.Session().DefineStore();
    // The test owns the three elements. If the store freed them in Clear, these pointers would
    // delete them a second time.
    std::unique_ptr<TElement> second(new TFootnote(nullptr, 0, QStringLiteral("b"), TAsDefinition{}));
    std::unique_ptr<TElement> first(new TFootnote(nullptr, 0, QStringLiteral("a"), TAsDefinition{}));
    std::unique_ptr<TElement> link(new TLink(nullptr, 0, QStringLiteral("L"), TAsDefinition{}));
    store.EnterDefinition(refFoots, second.get());
    store.EnterDefinition(refFoots, first.get());
    store.EnterDefinition(refLinks, link.get());
    ASSERT_TRUE(store.Footnotes());
    // The names are entered as "b" and then "a", so an order by name would be noticed here.
    EXPECT_EQ(store.Footnotes()->FirstChild(), second.get()) << "in the order entered";
    EXPECT_EQ(second->Parent(), store.Footnotes());
    EXPECT_EQ(store.Find(refFoots, QStringLiteral("a")), nullptr) << "footnotes are not looked up by name";
    EXPECT_EQ(store.Find(refLinks, QStringLiteral("l")), link.get());
    // Each kind of definition is looked up separately: the link is not found among the
    // abbreviations.
    EXPECT_EQ(store.Find(refAbbrs, QStringLiteral("l")), nullptr);
    EXPECT_EQ(kit.Session().FindDefinition(refLinks, QStringLiteral("L")), link.get());
    // Drops the references and the footnotes container, but not the elements.
    store.Clear();
    EXPECT_EQ(store.Footnotes(), nullptr);
    EXPECT_EQ(store.Find(refLinks, QStringLiteral("L")), nullptr);
    EXPECT_EQ(link->Name(), QStringLiteral("L")) << "still alive";
}

TEST(DefineTest, ExternalStoreIsAskedAfterTheInternalOneAndOutlivesClear)
{
    TKit kit;
    kit.AddStandard();
    // Opened without parsing, so the stores are empty at the start.
    kit.Open();
    TMainSession &session = kit.Session();
    EXPECT_FALSE(session.HasDefineStoreExt());
    TSubSession *macros = session.MacroSession();
    std::unique_ptr<TElement> external(Definition(QStringLiteral("m"), QStringLiteral("outside")));
    // Entered through a sub-session, yet found below through the main session. The store for
    // outside definitions is not there before this first use, as the check above shows.
    macros->DefineStoreExt().EnterDefinition(refMacros, external.get());
    session.Deploy();
    EXPECT_TRUE(session.HasDefineStoreExt()) << "sub-sessions share the main session's store";
    EXPECT_EQ(session.FindDefinition(refMacros, QStringLiteral("M")), external.get());
    std::unique_ptr<TElement> internal(Definition(QStringLiteral("m"), QStringLiteral("inside")));
    session.DefineStore().EnterDefinition(refMacros, internal.get());
    // Both stores now hold "m", and the internal one wins; the external one answers when the
    // internal has no match.
    EXPECT_EQ(session.FindDefinition(refMacros, QStringLiteral("m")), internal.get());
    // Empties the internal store, so the same question reaches the external definition again.
    session.Clear();
    EXPECT_EQ(session.FindDefinition(refMacros, QStringLiteral("m")), external.get())
        << "clearing the document leaves the macros from outside";
    EXPECT_EQ(kit.Finders().InlineFinder->Session(), &session) << "Clear deploys the main session again";
}

TEST(SessionTest, SourceCarriesTheSentinel)
{
    TKit kit;
    kit.AddStandard();
    kit.Open();
    kit.Session().SetSource(QStringLiteral("abc"));
    // Three characters and the sentinel.
    EXPECT_EQ(kit.Session().FileEnd(), 4);
    EXPECT_EQ(kit.Session().Source().back(), QChar(EndSentinel));
    // A request that runs past the end is cut to what is there, and the sentinel counts as part of
    // it.
    EXPECT_EQ(kit.Session().AsText(2, 10), QStringLiteral("bc\u001C"));
    // Position 0 lies before the first character and yields nothing rather than text from position
    // 1.
    EXPECT_TRUE(kit.Session().AsText(0, 2).isEmpty());
    kit.Session().Clear();
    EXPECT_EQ(kit.Session().FileEnd(), 0);
}

// The last position of a markup, with and without characters it must not follow; a markup whose first
// character stands nowhere and one whose first character stands but the markup does not both answer 0, and
// a new source is asked again.
TEST(SessionTest, LastAtFindsTheLastMarkupNotAfterTheGivenCharacters)
{
    TSession_ session;
    // The stars stand at 2, 3 and 5, "y" at 4 and the bracket at 7. Refusing "y" rules out 5 and
    // leaves 3, which follows a star; refusing "x", "y" and the star rules out all three and gives
    // 0.
    session.SetSource(QStringLiteral("x**y*z]"));
    const struct
    {
        QString Markup;
        QString NotAfter;
        int Position;
    } cases[] = {
        {QStringLiteral("*"), QString(), 5},
        {QStringLiteral("**"), QString(), 2},
        {QStringLiteral("]"), QString(), 7},
        {QStringLiteral("`"), QString(), 0},
        {QStringLiteral("*]"), QString(), 0},
        {QStringLiteral("*"), QStringLiteral("y"), 3},
        {QStringLiteral("*"), QStringLiteral("xy*"), 0},
        {QStringLiteral("x"), QStringLiteral("`"), 0},
    };
    // The second round repeats the questions when the session has already answered each of them,
    // so a wrongly kept answer shows.
    for (int round = 0; round < 2; ++round)
        for (const auto &c : cases)
            EXPECT_EQ(session.LastAt(c.Markup, CharsOf(c.NotAfter)), c.Position)
                << c.Markup.toStdString() << " not after " << c.NotAfter.toStdString() << " round " << round;
    // Both answers change with the source: the backtick was missing before and is now last at 3,
    // and the star is gone.
    session.SetSource(QStringLiteral("`a`"));
    EXPECT_EQ(session.LastAt(QStringLiteral("`")), 3);
    EXPECT_EQ(session.LastAt(QStringLiteral("*")), 0);
}

// The stops kept for earlier questions, from later or earlier positions of the same line, do not change an
// answer: each is that of a session asked nothing before.
TEST(SessionTest, LineStopAnswersAsAFirstScanWhateverWasAskedBefore)
{
    // The square brackets stand at 3, 10 and 16, the round one at 14 and the line ends at 11, 17
    // and 18.
    const QString source = QStringLiteral("ab]cd (ef]\nxy)z]\n\nlast line");
    TSession_ kept;
    kept.SetSource(source);
    std::vector<int> cursors;
    // Three passes mix the order of the questions: backwards in steps of three, forwards over
    // every position and backwards again. They also include 0 and the position behind the
    // sentinel, which lie outside the text.
    for (int cursor = kept.FileEnd(); cursor >= 1; cursor -= 3)
        cursors.push_back(cursor);
    for (int cursor = 1; cursor <= kept.FileEnd() + 1; ++cursor)
        cursors.push_back(cursor);
    for (int cursor = kept.FileEnd(); cursor >= 0; --cursor)
        cursors.push_back(cursor);
    for (const QChar close : {QChar(u']'), QChar(u')')})
        for (int cursor : cursors) {
            // A new session for each question has nothing kept, so its answer is the reference.
            TSession_ fresh;
            fresh.SetSource(source);
            EXPECT_EQ(kept.LineStop(cursor, close), fresh.LineStop(cursor, close))
                << cursor << " " << QString(close).toStdString();
        }
    EXPECT_EQ(kept.LineStop(1, QChar(u']')), 3);
    // The bracket at 3 lies behind the cursor, so the next one on the line is found at 10.
    EXPECT_EQ(kept.LineStop(4, QChar(u']')), 10);
    EXPECT_EQ(kept.LineStop(12, QChar(u']')), 16);
    EXPECT_EQ(kept.LineStop(19, QChar(u']')), kept.FileEnd()) << "the end sentinel ends the last line";
}

// The answer names the first position of the run, counts a run at either end of the text and is asked
// again of each new source, not kept from the last one.
TEST(SessionTest, LastRunOtherThanALengthIsFoundFromTheEnd)
{
    TKit kit;
    kit.AddStandard();
    kit.Open();
    const struct
    {
        const char *Source;
        int Length;
        int Position;
    } cases[] = {
        {"a ``b ``", 2, 0},       {"a `b ``", 2, 3}, {"```a ``b", 2, 1}, {"a ``b ```", 2, 7},
        {"a ``b ````c ``", 2, 7}, {"`a`", 1, 0},     {"`a``b", 1, 3},    {"abc", 2, 0},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Source);
        kit.Session().SetSource(QString::fromUtf8(testCase.Source));
        EXPECT_EQ(kit.Session().LastRunOtherThan(QChar(u'`'), testCase.Length), testCase.Position);
    }
}

TEST(SessionTest, IncludeReadsBelowTheSourcePathAndDeploysTheMainSessionAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The bytes start with a UTF-8 byte-order mark, which must not appear in the paragraph
    // expected below.
    WriteFile(dir.filePath(QStringLiteral("sub/in.md")), QByteArray("\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F"));
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    WriteFile(dir.filePath(QStringLiteral("wide.md")), utf16(QStringLiteral("wei\u00DF")));

    TKit kit;
    kit.AddStandard();
    kit.Parse(QStringLiteral("main"));
    TMainSession &session = kit.Session();
    // Relative names are resolved against this directory.
    session.SetSourcePath(dir.path());
    TElement *included = session.Include(QStringLiteral("sub/in.md"));
    ASSERT_TRUE(included);
    EXPECT_EQ(WriteXml(included), QStringLiteral("<body><p>gr\u00FC\u00DF</p></body>"));
    // Reading the included file needs the finders and the parser for its own session; afterwards
    // both must point to the main session again, or further parsing would work on the wrong
    // source.
    EXPECT_EQ(kit.Finders().BlockFinder->Session(), &session);
    EXPECT_EQ(session.Parser().Session(), &session);
    EXPECT_EQ(WriteXml(session.Body()), QStringLiteral("<body><p>main</p></body>")) << "the document stays";
    EXPECT_EQ(WriteXml(session.Include(dir.filePath(QStringLiteral("wide.md")))),
              QStringLiteral("<body><p>wei\u00DF</p></body>"))
        << "an absolute name is read unchanged, UTF-16 by its byte-order mark";
    try {
        session.Include(QStringLiteral("missing.md"));
        FAIL() << "a missing file was read";
    } catch (const EReadError &error) {
        // The message has to name the full path, not just the relative name that was asked for.
        EXPECT_TRUE(error.message().contains(dir.filePath(QStringLiteral("missing.md"))))
            << qPrintable(error.message());
    }
    // The way back to the main session must also be taken when Include throws.
    EXPECT_EQ(session.Parser().Session(), &session);
}

TEST(PositionSetTest, HoldsWhatWasAddedAcrossGrowthAndNothingAfterClear)
{
    TPositionSet positions;
    // The order matters: 0 comes after a larger member, 1000 forces the set to grow while it has
    // members, and 63 and 64 lie on either side of a multiple of 64.
    const std::vector<int> added{5, 0, 1000, 70, 63, 64};
    for (int position : added)
        positions.insert(position);
    // A negative position is ignored, and asking for it later answers false.
    positions.insert(-3);
    const struct
    {
        int Position;
        bool Member;
    } cases[] = {{0, true},   {5, true},   {63, true},  {64, true},   {70, true},    {1000, true},
                 {-3, false}, {-1, false}, {1, false},  {4, false},   {6, false},    {62, false},
                 {65, false}, {69, false}, {71, false}, {999, false}, {1001, false}, {100000, false}};
    // The non-members are mostly direct neighbours of members; 100000 lies far beyond anything
    // added and must be answered without having been stored.
    for (const auto &c : cases)
        EXPECT_EQ(positions.count(c.Position), c.Member) << c.Position;
    positions.clear();
    for (const auto &c : cases)
        EXPECT_FALSE(positions.count(c.Position)) << c.Position << " after clear";
    // Growing up to 1001 takes in position 1000 again, which was a member before the clear and
    // must now read as absent.
    positions.insert(1001);
    EXPECT_TRUE(positions.count(1001));
    EXPECT_FALSE(positions.count(1000)) << "a member before clear came back with the growth";
}
