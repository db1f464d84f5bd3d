/*
 * Checks the rules that store sources, run programs, report plugins that do not load and provide
 * media, and the tables that turn names into media kinds and inheritance flags. The rule tests run
 * a template body through the walk and then look at three places: the serialised result, the error
 * log, and the store, output or provider that the rule filled. Errors are not shown in place
 * unless a test switches that on, so the result shows what is left of the template. The tests of
 * the provide rule also need the media path, which their fixture sets first.
 */
#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/rules/Zep.Rules.Names.h"
#include "testsupport/Caught.h"

#include <libxml/tree.h>

namespace {

class SourceRules : public CurrentRuleFixture
{
protected:
    // The store's XML below its element of that name; empty when there is none.
    QString Stored(const QString &name)
    {
        xmlNode *node = source.Document().SelectSingleNode(QStringLiteral("/source/") + name);
        return node ? Inner(node) : QStringLiteral("<none>");
    }
};

TEST_F(SourceRules, TheXmlInsideTheRuleElementIsTheSource)
{
    const QString result = RunBody("<p><zel:source name=\"data2\"><item>1</item><item>2</item></zel:source>"
                                   "<zel:source name=\"empty\"/>t</p>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_EQ(S(result), "<p>t</p>");
    EXPECT_EQ(S(Stored(QStringLiteral("data2"))), "<item>1</item><item>2</item>");
    // A name without a value stores the rule element itself: an empty source.
    EXPECT_EQ(S(Stored(QStringLiteral("empty"))), "");
}

// The walk runs the rules in document order, so the source is in the store before the content rule
// of the following paragraph asks for it.
TEST_F(SourceRules, AnElementNamedDataWithChildrenIsReadByLaterRules)
{
    const QString result = RunBody("<zel:source name=\"data\"><city>Bonn</city></zel:source>"
                                   "<p zel:content=\"/source/data/city\">x</p>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_EQ(S(result), "<p>Bonn</p>");
}

// A single set adds one source and a list adds one for each of its sets. In the failing cases the
// paragraph after the rule is absent from the template, so the expected result is empty.
TEST_F(SourceRules, TestAddsTheSourcesOfItsList)
{
    const TWalkCase cases[] = {
        {"<zel:test source=\"set{name:=one||value:='eins'}\"/><p zel:content=\"/source/one\"/>",
         "<p>eins</p>", nullptr},
        {"<zel:test source=\"list{set{name:=x||value:='ix'}||set{name:=y||value:='ypsilon'}}\"/>"
         "<p zel:content=\"/source/x\"/><p zel:content=\"/source/y\"/>",
         "<p>ix</p><p>ypsilon</p>", nullptr},
        // A name that is no parameter name, also in the wrong case, ends the list.
        {"<zel:test source=\"set{name:=z||outfile:='z.xml'}\"/>", "",
         "Der Parameter \"outfile\" existiert nicht"},
        // A parameter name that a source does not take.
        {"<zel:test source=\"set{name:=z||link:='z'}\"/>", "", "Parameter \"link\" hier nicht definiert"},
    };
    CheckWalks(cases);
    // Both failing cases name their source "z" before the bad parameter comes. Its absence shows
    // that a set with an error stores nothing, not even an empty source.
    EXPECT_EQ(S(Stored(QStringLiteral("z"))), "<none>");
}

// An exit code other than zero is a result and no error: the log stays empty and $exitCode holds
// 3. The line end that echo writes is kept in $result.
TEST_F(SourceRules, CommandSetsExitCodeAndOutput)
{
    const QString result = RunBody("<p><zel:command app=\"/bin/sh\">-c \"echo ok; exit 3\"</zel:command>"
                                   "<b zel:content=\"$exitCode\"/><i zel:content=\"$result\"/></p>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_EQ(S(result), "<p><b>3</b><i>ok\n</i></p>");
}

// What the run keeps of a program's output is read by every expression, also beyond the ten megabytes that
// an XML text may hold by default: a line without end (a variable of plain text) and lines (which a variable
// takes as CDATA), under the default limit; beyond a limit the output is cut there and read as well, and the
// run's errors say what was dropped.
TEST_F(SourceRules, ProgramOutputThatTheLimitKeepsIsReadByExpressions)
{
    // The table copies the session's default limit before the loop changes it, so the first two
    // cases run under the default. The lines written by "yes" are 16 bytes long with their line
    // end; a limit of 1000 therefore keeps 62 whole lines (992 bytes) and 8 characters of the
    // next, and 4000 of the 5000 bytes are dropped.
    const struct
    {
        const char *Program;
        qint64 Limit;
        const char *Length;
        const char *Error;
    } cases[] = {
        {"head -c 12000000 /dev/zero | tr '\\000' x", session.CommandOutputLimit, "12000000", nullptr},
        {"yes 0123456789abcde | head -c 12000000", session.CommandOutputLimit, "12000000", nullptr},
        {"yes 0123456789abcde | head -c 5000", 1000, "1000",
         "Die Ausgabe des Programms \"/bin/sh\" ist länger als die Grenze von 1000 Bytes: 4000 Bytes wurden "
         "verworfen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Program);
        session.CommandOutputLimit = c.Limit;
        // The program stands inside double quotes in the rule's text, so the programs of the table
        // must not contain double quotes themselves.
        const QString body = QStringLiteral("<p><zel:command app=\"/bin/sh\">-c \"%1\"</zel:command>"
                                            "<b zel:content=\"string-length($result)\"/></p>")
                                 .arg(QString::fromUtf8(c.Program));
        session.ErrorLog().Clear();
        const QString result = RunBody(body.toUtf8().constData());
        if (c.Error) {
            // The message is cut to 2000 characters because an error could quote output of many
            // megabytes.
            ASSERT_EQ(Errors().size(), 1) << S(Errors()).substr(0, 2000);
            EXPECT_TRUE(Errors().first().contains(QString::fromUtf8(c.Error))) << S(Errors());
        } else {
            EXPECT_TRUE(Errors().isEmpty()) << S(Errors()).substr(0, 2000);
        }
        // The output is plain ASCII, so the number of characters that string-length answers equals
        // the number of bytes kept.
        EXPECT_EQ(S(result), "<p><b>" + std::string(c.Length) + "</b></p>");
    }
}

// The failed start is logged once with the program's name and the walk goes on. The later rules
// still find both variables: the exit code as 0 and the result as a single blank.
TEST_F(SourceRules, ACommandThatCannotStartLeavesExitCodeZero)
{
    const QString result = RunBody("<p><zel:command app=\"keinprogramm-xyz\">-a</zel:command>"
                                   "<b zel:content=\"$exitCode\"/><i zel:content=\"$result\"/></p>");
    ASSERT_EQ(Errors().size(), 1) << S(Errors());
    EXPECT_TRUE(Errors().first().contains(QStringLiteral("keinprogramm-xyz"))) << S(Errors());
    EXPECT_EQ(S(result), "<p><b>0</b><i> </i></p>");
}

TEST_F(SourceRules, ACommandOverItsTimeOutIsStopped)
{
    // The limit is in milliseconds and far below the ten seconds of the sleep, so the program
    // cannot end by itself first. The message must name the limit that was passed.
    session.CommandTimeout = 200;
    RunBody("<p><zel:command app=\"/bin/sh\">-c \"sleep 10\"</zel:command></p>");
    ASSERT_EQ(Errors().size(), 1) << S(Errors());
    EXPECT_TRUE(Errors().first().contains(QStringLiteral("200 ms"))) << S(Errors());
}

// The walk itself does not fail when the library is missing; the error log holds one entry that
// names the file.
TEST_F(SourceRules, APluginThatCannotBeLoadedIsReported)
{
    RunBody("<zel:plugin config=\"a=1\">fehlt.so</zel:plugin>");
    ASSERT_EQ(Errors().size(), 1) << S(Errors());
    EXPECT_TRUE(Errors().first().contains(QStringLiteral("fehlt.so"))) << S(Errors());
}

class ProvideRule : public SourceRules
{
protected:
    // The media path is the folder that Write fills, so a relative name such as 'logo.png' in a
    // rule finds the file of the test.
    ProvideRule() { session.MediaPath().SetByCall(dir.path()); }
};

// The first rule replaces the src of its image by the link to the medium. The second has
// link="none": its image keeps "alt.png", yet the medium is saved all the same.
TEST_F(ProvideRule, AFileOfTheMediaFolderIsSavedAndLinked)
{
    Write(QStringLiteral("logo.png"), QByteArray("png"));
    const QString result = RunBody(
        "<img src=\"alt.png\"><zel:provide target=\"bild.png\">'logo.png'</zel:provide></img>"
        "<img src=\"alt.png\"><zel:provide link=\"none\" name=\"zwei\">'logo.png'</zel:provide></img>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    // Without a name the medium is named after its target.
    EXPECT_EQ(S(result), "<img src=\"media/bild.png\"/><img src=\"alt.png\"/>");
    // Each entry reads name>target. The first medium has only a target and the second only a name,
    // and in both cases the one given stands for the other.
    EXPECT_EQ(S(output.Saved), "bild.png>bild.png|zwei>zwei");
    ASSERT_TRUE(session.HasProvider());
    TMedium *medium = session.Provider()->Find(QStringLiteral("bild.png"));
    ASSERT_NE(medium, nullptr);
    EXPECT_NE(dynamic_cast<TFileMedium *>(medium), nullptr);
}

// The element decides which attribute takes the link, href for "a" and src for "img". The sizes
// prove the decoding: '41 42' gives 2 bytes instead of 5 characters, and four base64 characters
// give 3 bytes.
TEST_F(ProvideRule, TheKindComesFromTheTypeOrTheElement)
{
    const QString result = RunBody("<a><zel:provide name=\"t.txt\" type=\"text\">'Text'</zel:provide></a>"
                                   "<img><zel:provide name=\"h.bin\">'41 42'</zel:provide></img>"
                                   "<a><zel:provide name=\"b.bin\" type=\"base64\">'QUJD'</zel:provide></a>");
    EXPECT_TRUE(Errors().isEmpty()) << S(Errors());
    EXPECT_EQ(S(result), "<a href=\"media/t.txt\"/><img src=\"media/h.bin\"/><a href=\"media/b.bin\"/>");
    const std::shared_ptr<TProvider> provider = session.Provider();
    EXPECT_EQ(provider->Find(QStringLiteral("t.txt"))->AsString(), QStringLiteral("Text"));
    EXPECT_EQ(provider->Find(QStringLiteral("h.bin"))->Size(), 2);
    EXPECT_EQ(provider->Find(QStringLiteral("b.bin"))->Size(), 3);
}

// A rule that fails leaves its element without a link. The type "64" is a valid spelling of
// base64, so its case fails for the missing name and not for the type.
TEST_F(ProvideRule, BadNamesAndTypesAreRuleErrors)
{
    const TWalkCase cases[] = {
        {"<a><zel:provide>'Text'</zel:provide></a>", "<a/>", "Das Medium darf hier nicht unbenannt sein"},
        {"<a><zel:provide type=\"64\">'QUJD'</zel:provide></a>", "<a/>",
         "Das Medium darf hier nicht unbenannt sein"},
        {"<a><zel:provide name=\"x\" type=\"video\">'v'</zel:provide></a>", "<a/>",
         "Ungültiger Typ für Medium: \"video\""},
        // Nothing to provide is no error.
        {"<a><zel:provide link=\"none\"/></a>", "<a/>", nullptr},
    };
    CheckWalks(cases);
}

TEST_F(ProvideRule, AnUnnamedTextMediumShowsItsValueAsDetail)
{
    // The fixture switches the showing of errors off; here it is needed, since the value appears
    // behind the message, after a line break.
    output.Show = seAll;
    const QString result = RunBody("<p><zel:provide>'Inhalt'</zel:provide></p>");
    EXPECT_EQ(S(result), "<p>Fehler in Provide-Regel bei Element \"//div/p\": Das Medium darf hier nicht "
                         "unbenannt sein<br/>Inhalt</p>");
}

TEST(RuleNameTables, MediumKindsAndInheritanceExclusions)
{
    // Several spellings share one kind, and an empty text means binary.
    const struct
    {
        const char *Text;
        TMediaType Kind;
    } kinds[] = {{"text", mtText}, {"string", mtText}, {"txt", mtText},  {"html", mtHtml},
                 {"", mtBin},      {"bin", mtBin},     {"64", mtBase64}, {"base64", mtBase64},
                 {"file", mtFile}, {"link", mtLink}};
    for (const auto &k : kinds)
        EXPECT_EQ(TMediaTypeStrings::Decode(QString::fromUtf8(k.Text)), k.Kind) << k.Text;
    // The names are case-sensitive: "text" is a kind, "Text" raises the error.
    EXPECT_EQ(Caught<ERuleError>([] { TMediaTypeStrings::Decode(QStringLiteral("Text")); }).message(),
              QStringLiteral("Ungültiger Typ für Medium: \"Text\""));

    // The flags come as names separated by commas. The text must be the full "noProvider"; the
    // short form in the constant's name is refused below. A null text gives the empty set.
    EXPECT_EQ(TInhTypeStrings::DecodeSet(QStringLiteral("noPath,noProvider")),
              TInhTypes({inhNoPath, inhNoProv}));
    EXPECT_EQ(TInhTypeStrings::DecodeSet(QString()), TInhTypes());
    EXPECT_EQ(Caught<ERuleError>([] { TInhTypeStrings::DecodeSet(QStringLiteral("noProv")); }).message(),
              QStringLiteral("Ungültiger Typ für Inheritence: \"noProv\""));
}

} // namespace
