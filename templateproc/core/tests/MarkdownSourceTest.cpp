/*
 * Checks Markdown as a source of the store: which texts select its importers, what XML a page
 * turns into, and how options and macros reach the converter. MD.Options and MD.Macros sources put
 * nothing in the store but change the shared converter, so they affect the Markdown sources added
 * after them.
 */
#include "StoreFixture.h"

#include "foundation/base/ClassesX.EnumInfo.h"
#include "templateproc/core/importers/Zep.Import.Markdown.h"
#include "templateproc/markdown/Md.Markdown.h"

namespace {

// Markdown sources of the store. The converter is one for the whole process, so every test leaves it
// without options and macros, as it found it.
class MarkdownSource : public StoreFixture
{
protected:
    MarkdownSource() { store.Init(); }
    ~MarkdownSource() override
    {
        // An empty option set and no macros are the state the next test counts on.
        MarkdownEngine().SetOptionSet(Markdown::TMdOptions{});
        MarkdownEngine().ClearMacros();
        store.Done();
    }
};

const QString XhtmlBody = QStringLiteral("<body xmlns=\"http://www.w3.org/1999/xhtml\">");

} // namespace

TEST_F(MarkdownSource, DispatchFindsTheImporters)
{
    Write(QStringLiteral("page.md"), "x");
    Write(QStringLiteral("PAGE.MARKDOWN"), "x");
    const struct
    {
        const char *text;
        const char *importer;
    } cases[] = {
        {"Markdown=page.md", "Markdn"},
        {"markdown=page.md", "Markdn"},
        {"page.md", "Markdn"},
        {"PAGE.MARKDOWN", "Markdn"},
        {"MD.Macros=//macro", "MdMacros"},
        {"MD.Options=TrimFormat", "MdOptions"},
        {"md.options=TrimFormat", "MdOptions"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassOf(QString::fromUtf8(c.text)), QLatin1String(c.importer)) << c.text;
}

TEST_F(MarkdownSource, FileBecomesABodyInTheXhtmlNamespace)
{
    Write(QStringLiteral("page.md"), "# Title\n\nSome *text*.\n");
    store.AddValue(QStringLiteral("Markdown=page.md"), QString());
    // chopped(1) cuts off the closing bracket of the body tag, so that the name attribute can
    // follow the namespace.
    EXPECT_EQ(Imports(),
              XhtmlBody.chopped(1) +
                  QStringLiteral(" name=\"page\"><h1>Title</h1><p>Some <em>text</em>.</p></body>"));
    EXPECT_NE(Toc().indexOf(QStringLiteral("Markdn")), -1) << Toc().toStdString();
    // The second import adds to the first, which is why two bodies are counted.
    store.AddFile(QStringLiteral("page.md"), stMdFile);
    EXPECT_EQ(Imports().count(XhtmlBody.chopped(1)), 2) << "a Markdown file given with its type";
}

TEST_F(MarkdownSource, OptionsStayForLaterSourcesAndAddNothing)
{
    Write(QStringLiteral("page.md"), "a\n\nb\n");
    store.AddValue(QStringLiteral("MD.Options=OmitXmlDecl, TrimFormat"), QString());
    EXPECT_TRUE(Imports().isEmpty());
    EXPECT_EQ(Toc(), QString());
    EXPECT_EQ(MarkdownEngine().Options(),
              (Markdown::TMdOptions{Markdown::moOmitXmlDecl, Markdown::moTrimFormat}));
    store.AddValue(QStringLiteral("Markdown=page.md"), QStringLiteral("doc"));
    // TrimFormat puts each paragraph on its own line, indented by two blanks; the carriage returns
    // show up as &#13;.
    EXPECT_EQ(Imports(), QStringLiteral("<doc name=\"page\">&#13;\n  <p>a</p>&#13;\n  <p>b</p>&#13;\n</doc>"))
        << "options set: no namespace of their own";
    // Option names are case-sensitive, although the MD.Options prefix is not.
    EXPECT_THROW(store.AddValue(QStringLiteral("MD.Options=trimformat"), QString()), EEnumError);
}

TEST_F(MarkdownSource, MacrosFromTheStoreUntilCleared)
{
    Write(QStringLiteral("page.md"), "Say [[Hi]].\n");
    // The macro is called hi but the page asks for [[Hi]], so names have to match in any case. Its
    // text is Markdown too: *hello* comes out as an em element.
    store.AddValue(QStringLiteral("<macros><macro Name='hi'>*hello*</macro><macro Name='bye'>ciao</macro>"
                                  "<other Name='no'>x</other></macros>"),
                   QString());
    const QString withMacros = Imports();
    // The value is an XPath expression evaluated on the store's document, so the macros must have
    // been imported before this call.
    store.AddValue(QStringLiteral("MD.Macros=//macro"), QString());
    EXPECT_EQ(Imports(), withMacros) << "nothing added to the store";
    store.AddValue(QStringLiteral("Markdown=page.md"), QStringLiteral("a"));
    EXPECT_TRUE(Imports().endsWith(QStringLiteral("Say <em>hello</em>.</a>"))) << Imports().toStdString();
    // A lone ø removes all macros. The page then keeps [[Hi]] as written, while the result a from
    // before is not touched.
    store.AddValue(QStringLiteral("MD.Macros=\u00F8"), QString());
    store.AddValue(QStringLiteral("Markdown=page.md"), QStringLiteral("b"));
    EXPECT_TRUE(Imports().endsWith(QStringLiteral("Say [[Hi]].</b>"))) << Imports().toStdString();
}
