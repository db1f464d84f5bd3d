/*
 * Checks which generator a finder picks at a source position and which ones it asks on the way.
 * Probes with fixed answers go into the kit's generator lists first, then the standard generators,
 * and only then is the kit opened, because what is registered later is not offered. A search
 * empties the shared log, runs one finder and returns the class name of the generator found, so a
 * test compares that name, the log and the moved cursor. Cursors count from 1.
 */
#include "MdTestKit.h"

#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Trim.h"

#include <gtest/gtest.h>

using namespace MdTest;

namespace {

// A generator that answers as told and notes every question in a shared log.
class TProbe : public TGenerator
{
public:
    TProbe(QString Name, QStringList &Log, const QString &Start, bool Answer,
           TGeneratorFlags Flags = gfNormal)
        : FName(std::move(Name)), FLog(Log), FStart(CharsOf(Start)), FAnswer(Answer), FFlags(Flags)
    {}
    TGeneratorFlags Flags() const override { return FFlags; }
    TCharSet StartChars() const override { return FStart; }
    TCharSet StoppChars() const override { return FStop; }
    // Moves the cursor by one only when the answer is yes, so the cursor after a search shows
    // whether a probe accepted.
    bool Detect(int &Cursor, TElement *) override
    {
        FLog.append(FName);
        if (FAnswer)
            ++Cursor;
        return FAnswer;
    }
    // Also moves the cursor on success. A finder that must leave its caller's position alone
    // therefore cannot hand its own cursor through unprotected.
    bool CanDetect(int &Cursor, TElement *) override
    {
        FLog.append(QStringLiteral("can ") + FName);
        if (FAnswer)
            ++Cursor;
        return FAnswer;
    }
    void TrimElement(TElement *Element) override { FLog.append(QStringLiteral("trim ") + Element->Name()); }

    // Public so that a test can fill it on the registered probe before the kit is opened.
    TCharSet FStop;

private:
    QString FName;
    QStringList &FLog;
    TCharSet FStart;
    bool FAnswer;
    TGeneratorFlags FFlags;
};

class FinderTest : public ::testing::Test
{
protected:
    TProbe *Probe(TGenerators *list, const QString &name, const QString &start, bool answer,
                  TGeneratorFlags flags = gfNormal)
    {
        return kit.Add<TProbe>(list, name, log, start, answer, flags);
    }
    // Opens the kit and gives the source to the main session; answers a container element.
    TElement *Open(const QString &source)
    {
        kit.Open();
        kit.Session().SetSource(source);
        container = std::make_unique<TBody>(kit.Body, 1);
        return container.get();
    }
    // Clearing the log first makes the expected list cover this one search. The name comes from
    // the dynamic type of the generator found; "none" stands for a null result.
    QString Seek(TFinder_ *finder, int &cursor)
    {
        log.clear();
        TGenerator_F *found = finder->Seek(cursor, container.get());
        return found ? ClassNameOf(typeid(*found)) : QStringLiteral("none");
    }

    TKit kit;
    QStringList log;
    // Declared last and so destroyed before the kit, whose Body generator it was made with.
    std::unique_ptr<TElement> container;
};

} // namespace

TEST_F(FinderTest, SharedStartCharactersAreTriedInRegistrationOrder)
{
    Probe(kit.Inline(), "first", "*", false);
    Probe(kit.Inline(), "second", "*[", true);
    Probe(kit.Inline(), "third", "*", true);
    kit.AddStandard();
    // Position 1 is '*', 2 is '[', 3 to 5 are the letters. The second probe accepts at 1 and moves
    // to 2, then accepts again at 2 and moves to 3. Text starting at 3 runs over three letters and
    // stops at 6, behind the end.
    Open(QStringLiteral("*[ab\u0416"));
    int cursor = 1;
    EXPECT_EQ(Seek(kit.Finders().InlineFinder, cursor), QStringLiteral("TProbe"));
    EXPECT_EQ(log, QStringList({"first", "second"})) << "the first that detects wins";
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(Seek(kit.Finders().InlineFinder, cursor), QStringLiteral("TProbe"));
    EXPECT_EQ(log, QStringList({"second"})) << "a single generator under '['";
    cursor = 3;
    EXPECT_EQ(Seek(kit.Finders().InlineFinder, cursor), QStringLiteral("TTestText"));
    EXPECT_EQ(cursor, 6);
    cursor = 5;
    EXPECT_EQ(Seek(kit.Finders().InlineFinder, cursor), QStringLiteral("TTestChar"))
        << "a letter above 255 is read like 'A': text first, then character";
    EXPECT_EQ(cursor, 6);
}

TEST_F(FinderTest, InlineFallbacksComeAfterTheRegisteredGenerators)
{
    Probe(kit.Inline(), "x", "x", false);
    Probe(kit.Inline(), "code only", "#", true, gfCodeOnly | gfInCode);
    // Fails on purpose: a tab that a registered generator starts with yields "none" after the
    // failure, while the unclaimed control character 7 goes to the undefined detector.
    Probe(kit.Inline(), "tab", "\t", false);
    kit.AddStandard();
    struct TCase
    {
        const char *name;
        QString source;
        QString found;
        QStringList asked;
    };
    const std::vector<TCase> cases = {
        {"x: registered, then text", "xy", "TTestText", {"x"}},
        {"a letter alone: text fails, then character", "x.", "TTestChar", {"x"}},
        {"punctuation: character", "!", "TTestChar", {}},
        {"a generator only for code is not offered", "#", "TTestChar", {}},
        {"a control character: undefined detector", QString(QChar(7)), "TTestUndef", {}},
        {"tab is claimed, so the detector never sees it", "\t", "none", {"tab"}},
    };
    // Opening once is enough. The cases below replace only the source and keep the registered
    // generators.
    Open(QString());
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.name);
        kit.Session().SetSource(test.source);
        int cursor = 1;
        EXPECT_EQ(Seek(kit.Finders().InlineFinder, cursor), test.found);
        EXPECT_EQ(log, test.asked);
    }
    kit.Session().SetSource(QStringLiteral("#"));
    int cursor = 1;
    EXPECT_EQ(Seek(kit.Finders().InlineCodeFinder, cursor), QStringLiteral("TProbe")) << "inside code it is";
}

TEST_F(FinderTest, BlockFinderSplitsByNormalIndent)
{
    Probe(kit.Block(), "rule", "-*", false);
    Probe(kit.Block(), "list", "-", true);
    Probe(kit.Block(), "delegated", "-", true, gfIsDelegated);
    Probe(kit.Block(), "normal without start", "", false);
    // The empty flag set leaves out gfNormal, so this probe is asked on the line with four blanks
    // and not on the others.
    Probe(kit.Block(), "else", "", false, {});
    kit.AddStandard();
    // The first line has its '-' at 4, behind three blanks, and accepting it gives 5. The second
    // line starts at 8 and its four blanks end before 12, where the code generator leaves the
    // cursor. The 'c' at 16 is no probe's start character, so the normal probe without one is
    // asked.
    Open(QStringLiteral("   - a\n    - b\nc"));
    int cursor = 1;
    EXPECT_EQ(Seek(kit.Finders().BlockFinder, cursor), QStringLiteral("TProbe"));
    EXPECT_EQ(log, QStringList({"rule", "list"}));
    EXPECT_EQ(cursor, 5) << "behind the indent and the marker";
    cursor = 8;
    Seek(kit.Finders().BlockFinder, cursor);
    EXPECT_EQ(log, QStringList({"else"})) << "four blanks: only the generators without normal indent";
    EXPECT_EQ(cursor, 12) << "the else generators failed, the code generator took the line";
    cursor = 16;
    EXPECT_EQ(Seek(kit.Finders().BlockFinder, cursor), QStringLiteral("TTestLine"));
    EXPECT_EQ(log, QStringList({"normal without start"}));
    EXPECT_TRUE(kit.Finders().MaskableChars.test('-'));
    EXPECT_TRUE(kit.Finders().MaskableChars.test('*'));
}

TEST_F(FinderTest, ParagraphTestAsksCanDetectWithoutMoving)
{
    Probe(kit.Block(), "no", "-", false);
    Probe(kit.Block(), "yes", "-", true, gfIsDelegated);
    Probe(kit.Block(), "other", "+", true);
    kit.AddStandard();
    Open(QStringLiteral("- a"));
    int cursor = 1;
    // The accepting probe moves the cursor it is given, yet the caller's stays at 1. The third
    // probe is not asked because its '+' does not match.
    EXPECT_EQ(Seek(kit.Finders().ParaFinder, cursor), QStringLiteral("TProbe"));
    EXPECT_EQ(log, QStringList({"can no", "can yes"})) << "delegated generators take part";
    EXPECT_EQ(cursor, 1);
}

TEST_F(FinderTest, MaskableCharactersAreTheStartAndStopCharacters)
{
    Probe(kit.Inline(), "emphasis", "_", false)->FStop = CharsOf(QStringLiteral("]"));
    Probe(kit.Inline(), "code only", "`", false, gfCodeOnly | gfInCode);
    Probe(kit.Block(), "quote", ">", false);
    Probe(kit.Block(), "delegated", "%", false, gfIsDelegated);
    kit.AddStandard();
    kit.Open();
    const TCharSet maskable = kit.Finders().MaskableChars;
    // The ']' comes from the stop characters and '`' counts although its generator is for code
    // only. The '%' of the delegated probe is missing, and blank and tab belong to none of the
    // probes.
    EXPECT_EQ(maskable, CharsOf(QStringLiteral("_]`> \t")));
}

TEST_F(FinderTest, FindByClassIsExact)
{
    kit.AddStandard();
    auto *run = kit.BlockCode()->FindByClass<TTestTextRun>();
    EXPECT_EQ(kit.Inline()->FindByClass<TTestText>(), kit.Text) << "not the subclass";
    EXPECT_EQ(kit.Inline()->FindByClass<TTestTextRun>(), nullptr);
    // Must come before the typeid below, which throws std::bad_typeid for a null pointer.
    ASSERT_TRUE(run);
    EXPECT_EQ(ClassNameOf(typeid(*run)), QStringLiteral("TTestTextRun"));
}

TEST_F(FinderTest, GeneratorsAddedAfterBuildAreNotOffered)
{
    kit.AddStandard();
    Open(QStringLiteral("-"));
    Probe(kit.Block(), "late", "-", true);
    // Init does not take the late probe in, so '-' still falls through to the line generator.
    kit.Finders().Init(&kit.Session());
    int cursor = 1;
    EXPECT_EQ(Seek(kit.Finders().BlockFinder, cursor), QStringLiteral("TTestLine"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(FinderTest, TrimElementVisitsChildrenFirstAndSkipsItsOwnGenerator)
{
    auto *probe = Probe(kit.Block(), "hook", "", false);
    kit.AddStandard();
    Open(QString());
    TBody body(probe, 1);
    body.SetName(QStringLiteral("body"));
    auto *outer = new TParagraph(probe, 1);
    outer->SetName(QStringLiteral("outer"));
    body.Add(outer);
    auto *inner = new TEmphasis(probe, 1);
    inner->SetName(QStringLiteral("inner"));
    outer->Add(inner);
    auto *second = new TParagraph(probe, 1);
    second->SetName(QStringLiteral("second"));
    body.Add(second);
    TTrimGenerator trimmer;
    trimmer.Init(&kit.Session());
    log.clear();
    // All four elements name the probe as their generator, so the log shows the order of the
    // visits. The body itself is missing from it: only the elements below the one passed in are
    // handed to their generators.
    trimmer.TrimElement(&body);
    EXPECT_EQ(log, QStringList({"trim inner", "trim outer", "trim second"}));
}
