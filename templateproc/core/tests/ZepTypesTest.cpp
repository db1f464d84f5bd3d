/*
 * Checks the value types and helpers that template processing builds on: names and file types, the
 * nested evaluation context, the error classes, rule ranks and log texts. Table rows and name
 * lists mostly print their input on failure, so a broken case can be told from the others. The
 * context tests build parents before children, because a child takes values from its parent at
 * construction and looks further ones up through it later. Message texts are compared literally in
 * German and result codes by number, so changing either in the implementation fails here.
 */
#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.Rule.Types.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/core/xml/Zep.Report.Types.h"
#include "testsupport/Caught.h"

#include <QObject>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

TEST(ZepTypes, LanguageVersionsAreTheThreeExactNames)
{
    EXPECT_EQ(StrToZelVers(QStringLiteral("1.0")), vers10);
    EXPECT_EQ(StrToZelVers(QStringLiteral("2.0")), vers20);
    EXPECT_EQ(StrToZelVers(QStringLiteral("3.0")), vers30);
    EXPECT_EQ(ZelVersName(vers20), QStringLiteral("2.0"));
    // Near misses are refused: an extra digit, a missing decimal part, a leading blank and the
    // empty text. The name is therefore neither trimmed nor read as a number.
    for (const char *text : {"3.00", "3", " 3.0", ""}) {
        const EZelError error = Caught<EZelError>([&] { StrToZelVers(QLatin1String(text)); });
        EXPECT_EQ(error.message(),
                  QStringLiteral("Die ZEL Sprachversion \"%1\" ist nicht definiert").arg(text));
        // The literal does not fit a signed 32-bit int, so the cast yields the negative number
        // with the same bits.
        EXPECT_EQ(error.ErrorCode(), int(0x80040201u));
    }
}

TEST(ZepTypes, SourceFileTypesByExtension)
{
    // Extensions match in any case, and several share one type: .xsd counts as XML, .xhtml as
    // HTML. In "/in/folder.md/file" the dot belongs to a directory, so the file has no extension
    // and stays unknown.
    const struct
    {
        const char *file;
        bool known;
        TSrcFileType type;
    } cases[] = {
        {"data.Markdown", true, stMdFile}, {"/in/page.xhtml", true, stHtmFile},
        {"schema.xsd", true, stXmlFile},   {"book.XLSM", true, stXlsFile},
        {"db.accdb", true, stMdbFile},     {"x.json", true, stJsonFile},
        {"data.xyz", false, stNull},       {"/in/folder.md/file", false, stNull},
        {"noext", false, stNull},
    };
    for (const auto &c : cases) {
        // Starts with a real type so that the unknown rows prove the function resets the variable
        // to stNull and does not just leave it alone.
        TSrcFileType type = stJsonFile;
        EXPECT_EQ(SrcFileTypeOf(QLatin1String(c.file), type), c.known) << c.file;
        EXPECT_EQ(type, c.type) << c.file;
    }
    EXPECT_EQ(TSrcTypeStrings::AsString(stXmlFile), QStringLiteral(".XML"));
    EXPECT_EQ(TSrcTypeStrings::AsString(stNull), QStringLiteral("."));
    // Empty and unknown extensions both decode to stNull without an exception, unlike the tidy and
    // range names tested further down, where unknown texts throw.
    EXPECT_EQ(TSrcTypeStrings::Decode(QString()), stNull);
    EXPECT_EQ(TSrcTypeStrings::Decode(QStringLiteral(".nothing")), stNull);
}

TEST(ZepTypes, BaseNameIsTheFileNameWithoutItsExtension)
{
    // Only the last extension goes, so "archive.tar.gz" gives "archive.tar". Slash, backslash and
    // the colon of "res:" all end the directory part, a dot before them does not count, and a path
    // ending in a slash has an empty base name.
    const struct
    {
        const char *path;
        const char *base;
    } cases[] = {
        {"/data/report.xml", "report"},
        {"C:\\out.d\\page", "page"},
        {"/data.d/file", "file"},
        {"archive.tar.gz", "archive.tar"},
        {"plain", "plain"},
        {"res:REPORT", "REPORT"},
        {"/folder/", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractBaseName(QLatin1String(c.path)), QLatin1String(c.base)) << c.path;
}

TEST(ZepTypes, NameKindsAndSmallTexts)
{
    for (const char *url : {"RES://x", "http://h/a", "HTTPS://h", "ftp://h", "file:///tmp/a"})
        EXPECT_TRUE(IsUrlName(QLatin1String(url))) << url;
    // These come close to a URL: "res:/x" has a single slash, and "httpx" merely begins like a
    // known scheme.
    for (const char *name : {"/tmp/a.xml", "res:/x", "httpx://h", "null:"})
        EXPECT_FALSE(IsUrlName(QLatin1String(name))) << name;
    EXPECT_TRUE(IsNullName(QStringLiteral("NULL:out")));
    EXPECT_FALSE(IsNullName(QStringLiteral("nul:")));
    EXPECT_EQ(UpperFirst(QStringLiteral("content")), QStringLiteral("Content"));
    // An empty text has no first character to raise and must come back empty.
    EXPECT_EQ(UpperFirst(QString()), QString());
    // The milliseconds are padded to three digits, 89 becoming "089", and no time zone is
    // appended.
    EXPECT_EQ(IsoTimeStamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89))),
              QStringLiteral("2026-03-04T05:06:07.089"));
    try {
        throw EZelAbort();
    } catch (...) {
        // ExceptMessage takes no argument and reports the exception being handled, so it has to be
        // called inside the catch block. After the block it returns an empty text.
        EXPECT_EQ(ExceptMessage(), QStringLiteral("Abbruch durch Benutzer"));
    }
    EXPECT_EQ(ExceptMessage(), QString());
}

TEST(ZepTypes, TemplateNameFiltersOfEnumerations)
{
    using TTidyNames = TEnumStrings<TTidy, TZelFilter>;
    using TRangeNames = TEnumStrings<TRange, TZelOptionFilter>;
    EXPECT_EQ(TTidyNames::AsString(tidyEmpty), QStringLiteral("empty"));
    // For tidy modes the empty text is a valid name and means tidyNone, whereas the range names
    // have no empty entry and throw. Case matters here, so "Empty" is refused although "empty"
    // exists.
    EXPECT_EQ(TTidyNames::Decode(QString()), tidyNone);
    EXPECT_THROW(TTidyNames::Decode(QStringLiteral("Empty")), EEnumError);
    EXPECT_EQ(TRangeNames::AsString(rangeDescendant), QStringLiteral("descendant"));
    EXPECT_THROW(TRangeNames::Decode(QString()), EEnumError);
}

TEST(ZepContext, FormatsGoToBooleanNumberOrTextFormat)
{
    // A bracketed format is Boolean only with exactly two non-empty parts: "[nein|ja]" fills
    // FormatB with "nein" and "ja". With an empty part or three parts, as in "[a|b|c]", the whole
    // text becomes the text format and the Boolean texts remain "false" and "true".
    const struct
    {
        const char *format;
        const char *number;
        // The rows expect "c" here wherever the format went to the number or the Boolean texts
        // instead.
        const char *text;
        const char *no;
        const char *yes;
    } cases[] = {
        {"[nein|ja]", "", "c", "nein", "ja"},
        {"[|ja]", "", "[|ja]", "false", "true"},
        {"[a|b|c]", "", "[a|b|c]", "false", "true"},
        {"[ab|]", "", "[ab|]", "false", "true"},
        {"#,##0.00", "#,##0.00", "c", "false", "true"},
        {"dd.mm.yyyy", "", "dd.mm.yyyy", "false", "true"},
        {"[0|1]", "", "c", "0", "1"},
    };
    for (const auto &c : cases) {
        // Each row gets a fresh context, so no format carries over from the row before.
        TContext context;
        context.Init();
        context.SetFormat(QLatin1String(c.format));
        EXPECT_EQ(context.FormatN, QLatin1String(c.number)) << c.format;
        EXPECT_EQ(context.FormatT, QLatin1String(c.text)) << c.format;
        EXPECT_EQ(context.FormatB[0], QLatin1String(c.no)) << c.format;
        EXPECT_EQ(context.FormatB[1], QLatin1String(c.yes)) << c.format;
    }
}

TEST(ZepContext, ChildTakesOverNodesAndFormatsButNotTheTidyState)
{
    // The nodes are empty shells on the stack; only their addresses are compared, so no document
    // is needed.
    xmlNode source{}, html{};
    TContext root;
    root.Init();
    root.SetTidy(tidyAll);
    root.SourceNode = &source;
    root.HtmlNode = &html;
    root.SetFormat(QStringLiteral("[nein|ja]"));
    root.TreeLevel = 4;
    // Set to a value other than 0 to show that the child starts its own count at 0, while
    // TreeLevel is taken over.
    root.RepeatIndex = 7;
    TContext child(&root);
    EXPECT_EQ(child.Level(), 1);
    EXPECT_EQ(child.Parent(), &root);
    EXPECT_EQ(child.SourceNode, &source);
    EXPECT_EQ(child.HtmlNode, &html);
    EXPECT_EQ(child.FormatB[0], QStringLiteral("nein"));
    EXPECT_EQ(child.Default, QStringLiteral(" "));
    EXPECT_EQ(child.TreeLevel, 4);
    EXPECT_EQ(child.RepeatIndex, 0);
    EXPECT_EQ(child.TidyRange, rangeInherited);
    EXPECT_EQ(child.Tidy(), tidyAll); // inherited from the root's descendant-or-self range
}

TEST(ZepContext, OuterSourceStepsToAncestorsWithAnotherSource)
{
    xmlNode a{}, b{};
    TContext root;
    root.SourceNode = &a;
    TContext middle(&root);
    // This must be set before inner is built, because the constructor copies the source node from
    // its parent.
    middle.SourceNode = &b;
    TContext inner(&middle);
    EXPECT_EQ(inner.OuterSource(0), &b);
    // The argument counts changes of source, not parents. Inner and middle share b, so one step
    // passes both and arrives at a; a second step finds no further source and throws.
    EXPECT_EQ(inner.OuterSource(1), &a);
    const EZelError error = Caught<EZelError>([&] { inner.OuterSource(2); });
    EXPECT_EQ(error.message(), QStringLiteral("Outer-Funktion findet keine gültige Kontext-Ebene"));

    // A parent alone is not enough: same and root have the same source, so there is no outer one
    // to step to.
    TContext same(&root);
    EXPECT_THROW(same.OuterSource(1), EZelError);
}

TEST(ZepContext, TidyModesResolveAlongTheRanges)
{
    TContext root;
    root.Init();
    root.SetTidy(tidyFlat);
    TContext list(&root);
    // The child range limits tidyAll to one level below list: item gets it, while cell, one level
    // deeper, falls back to tidyFlat from the root.
    list.TidyRange = rangeChild;
    list.SetTidy(tidyAll);
    TContext item(&list);
    TContext cell(&item);

    TTidy tidy = tidyNone;
    EXPECT_TRUE(list.CanTidyElement(tidy)); // a child range does not reach the element itself
    EXPECT_EQ(tidy, tidyFlat);
    // CanTidyNode asks about what lies below the element, which the child range does cover, so the
    // list's own mode wins over the root's.
    EXPECT_TRUE(list.CanTidyNode(tidy));
    EXPECT_EQ(tidy, tidyAll);
    EXPECT_TRUE(item.CanTidyElement(tidy));
    EXPECT_EQ(tidy, tidyAll);
    EXPECT_TRUE(cell.CanTidyElement(tidy)); // walks past the child range to the root
    EXPECT_EQ(tidy, tidyFlat);

    // The mirror case: a self range covers the element but not its content. The element takes
    // tidyNone and answers false, while the content skips this context and gets tidyFlat from the
    // root.
    TContext self(&root);
    self.TidyRange = rangeSelf;
    self.SetTidy(tidyNone);
    EXPECT_FALSE(self.CanTidyElement(tidy));
    EXPECT_TRUE(self.CanTidyNode(tidy));
    EXPECT_EQ(tidy, tidyFlat);
}

TEST(ZepContext, PendingChainIsOwnedAndErrorsRiseToTheParent)
{
    TContext root;
    {
        auto first = std::make_unique<TContext>(&root);
        // The raw pointer has to be taken first, because AddPending moves the object out of the
        // unique_ptr and leaves it null.
        TContext *firstRaw = first.get();
        root.AddPending(first);
        EXPECT_EQ(first, nullptr);
        auto second = std::make_unique<TContext>(&root);
        TContext *secondRaw = second.get();
        root.AddPending(second);
        // New entries go to the head of the chain, so the second one leads and points to the
        // first.
        EXPECT_EQ(root.Pending(), secondRaw);
        EXPECT_EQ(secondRaw->Next(), firstRaw);
        // An error in a pending context stays there until FreePending, which passes it to the
        // parent while clearing the chain. Neither raw pointer is used after that call.
        firstRaw->Error = true;
        EXPECT_FALSE(root.Error);
        root.FreePending();
        EXPECT_EQ(root.Pending(), nullptr);
        EXPECT_TRUE(root.Error);
    }
}

TEST(ZepErrors, EveryClassAnswersItsResultCode)
{
    EXPECT_EQ(EZelError(QStringLiteral("x")).ErrorCode(), int(0x80040201u));
    EXPECT_EQ(ETotalErr(QStringLiteral("x")).ErrorCode(), int(0x80040201u));
    EXPECT_EQ(EZelEmpty(QString()).ErrorCode(), int(0x80040201u));
    EXPECT_EQ(EImportError(QStringLiteral("x")).ErrorCode(), int(0x80040203u));
    EXPECT_EQ(ERuleError(QStringLiteral("x")).ErrorCode(), int(0x80040204u));
    EXPECT_EQ(EPluginError(QStringLiteral("x")).ErrorCode(), int(0x80040208u));
    EXPECT_EQ(EZelAbort().ErrorCode(), int(0x80040209u));
    EXPECT_EQ(EIsMsoErr().message(), QStringLiteral("Datei ist MS-Office Dokument"));
    EXPECT_EQ(EZelMiss().message(), QStringLiteral("Vorlage fehlt"));
    EXPECT_EQ(EZelDecline().message(), QStringLiteral("Datei wurde vom Plugin abgelehnt"));
    // The argument of EZelEmpty is a file name and not a message: it is placed into the sentence,
    // and an empty name selects the shorter wording.
    EXPECT_EQ(
        EZelEmpty(QStringLiteral("a.zel")).message(),
        QStringLiteral("Die Datei \"a.zel\" ist keine gültige ZEL-Vorlage (keine ZEL-Regeln gefunden)"));
    EXPECT_EQ(EZelEmpty(QString()).message(),
              QStringLiteral("Keine gültige ZEL-Vorlage (keine ZEL-Regeln gefunden)"));
    // Without an exception to wrap, the message falls back to a fixed text.
    EXPECT_EQ(EOuterError(nullptr).message(), QStringLiteral("Error"));
}

TEST(ZepErrors, NestedErrorsKeepTheInnerOneWithItsDetails)
{
    EZelError inner(QStringLiteral("innen"), QStringLiteral("Detail 1"));
    // An empty detail is dropped; the list checked below has no gap for it.
    inner.AddDetail(QString());
    inner.AddDetail(QStringLiteral("Detail 2"));
    const EImportError outer(QStringLiteral("außen"), QStringLiteral("eigenes"),
                             std::make_exception_ptr(inner));
    EXPECT_EQ(outer.message(), QStringLiteral("außen"));
    // The order runs from outside to inside: the outer error's own detail, then the inner message,
    // then the inner details.
    EXPECT_EQ(outer.Details(), QStringList({QStringLiteral("eigenes"), QStringLiteral("innen"),
                                            QStringLiteral("Detail 1"), QStringLiteral("Detail 2")}));
    ASSERT_NE(outer.Inner(), nullptr);
    EXPECT_EQ(ExceptionMessage(*outer.Inner()), QStringLiteral("innen"));

    // An exception from outside the program's own error classes has no detail list, so its what()
    // text is the only detail.
    const EZelError foreign(QStringLiteral("außen"), std::make_exception_ptr(std::runtime_error("kaputt")));
    EXPECT_EQ(foreign.Details(), QStringList({QStringLiteral("kaputt")}));
}

TEST(ZepErrors, OuterErrorAroundAParseErrorCarriesItsMessageAndDetails)
{
    TXMLDOMDocument document;
    // The closing tag does not match, so loading returns false and leaves the reason in
    // ParseError, from which the exception below is built.
    ASSERT_FALSE(document.LoadXml("<a>\n <b></c>\n</a>"));
    try {
        try {
            throw EDomError(document.ParseError(), QStringLiteral("Vorlage"), QString());
        } catch (...) {
            // The exception must be wrapped inside the handler, since std::current_exception is
            // null once handling has ended.
            throw EOuterError(std::current_exception());
        }
    } catch (const EOuterError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Fehler beim Parsen der Vorlage"));
        // Stops the test on a wrong size, as the next lines index the first entry.
        ASSERT_EQ(error.Details().size(), 1);
        EXPECT_TRUE(error.Details()[0].startsWith(QStringLiteral("Opening and ending tag mismatch")));
        // The second line, " <b></c>", has eight characters, so column 9 is the position just
        // behind the wrong end tag.
        EXPECT_TRUE(error.Details()[0].endsWith(QStringLiteral("  (Zeile: 2, Spalte: 9)")))
            << error.Details()[0].toStdString();
        // The wrapper reports the general code, while the wrapped error keeps its own and can be
        // reached through Inner.
        EXPECT_EQ(error.ErrorCode(), int(0x80040201u));
        EXPECT_EQ(dynamic_cast<const EDomError *>(error.Inner())->ErrorCode(), int(0x80040202u));
    }
}

TEST(RuleTypes, RanksByNameAndType)
{
    // Ranks are returned as text and may be shared, as "if" and "ifndef" share 13. "-" stands for
    // names that are no rule, which includes "If", since case matters, and "noRule".
    const struct
    {
        const char *name;
        const char *rank;
    } cases[] = {
        {"template", "1"}, {"if", "13"},      {"ifndef", "13"},  {"with", "14"},
        {"inline", "26"},  {"replace", "26"}, {"barcode", "27"}, {"test", "35"},
        {"If", "-"},       {"", "-"},         {"noRule", "-"},   {"unknown", "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRuleProperties::Ranking(QLatin1String(c.name)), QLatin1String(c.rank)) << c.name;
    // The overload for the type returns a number even for the two values whose names give "-"
    // above.
    EXPECT_EQ(TRuleProperties::Ranking(ruleNoRule), 36);
    EXPECT_EQ(TRuleProperties::Ranking(ruleUnknown), 0);
    EXPECT_EQ(TRuleStrings::AsString(ruleIfnot), QStringLiteral("ifnot"));
    EXPECT_EQ(TRuleStrings::Decode(QStringLiteral("Content")), ruleUnknown);
}

TEST(ReportTypes, LogTextsOfValuesNodesAndLists)
{
    TXMLDOMDocument document;
    // The items differ in what identifies them in a log: an id is shown as "#a1", a name as "[n]",
    // and the third has neither and only counts towards the list's "<[3]>".
    ASSERT_TRUE(document.LoadXml("<data><item id=\"a1\"/><item name=\"n\"/><item/></data>"));
    auto list = std::make_shared<TXMLDOMNodeList>();
    list->AddNodes(document.SelectNodes(QStringLiteral("//item")));
    QObject object;

    EXPECT_EQ(VariantToLogText(QVariant::fromValue(TNodeListRef(list))), QStringLiteral("<[3]>"));
    EXPECT_EQ(VariantToLogText(QVariant::fromValue(list->item(0))), QStringLiteral("<item #a1>"));
    EXPECT_EQ(VariantToLogText(QVariant::fromValue(list->item(1))), QStringLiteral("<item [n]>"));
    EXPECT_EQ(VariantToLogText(QVariant::fromValue(&object)), QStringLiteral("▪"));
    // A null object pointer gives an empty text, not the mark of a live object, so the pointer
    // itself is checked and not just the variant's type.
    EXPECT_EQ(VariantToLogText(QVariant::fromValue(static_cast<QObject *>(nullptr))), QString());
    EXPECT_EQ(VariantToLogText(QVariant(true)), QStringLiteral("true"));
    EXPECT_EQ(VariantToLogText(QVariant(false)), QStringLiteral("false"));
    EXPECT_EQ(VariantToLogText(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(VariantToLogText(QVariant()), QString());
    EXPECT_EQ(NodeLogText(nullptr), QStringLiteral("<ø>"));
    EXPECT_EQ(NodeListLogText(nullptr), QStringLiteral("<ø>"));
    EXPECT_EQ(NullText(QString()), QStringLiteral("ø"));
    EXPECT_EQ(NullText(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(IndexLogText(3), QStringLiteral("[3]"));
}

} // namespace
