/*
 * Feeds a store with sources of many kinds and compares the XML it builds from them. The tests
 * pass texts, file names, variants, nodes and arrays to AddValue(), AddIntValue() or AddFile(),
 * then read the result through Imports() and the list of sources through Toc(), while ClassOf()
 * tells which importer a text would get. Results gather in call order, so an expected string holds
 * what the calls before it in the same test have added. Dispatch and Import are two names for one
 * fixture, which makes the tests report as two suites.
 */
#include "richtext/RtfReader.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "testsupport/Caught.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSize>

#include <libxml/tree.h>

namespace {

using Dispatch = StoreFixture;
using Import = StoreFixture;

TEST_F(Dispatch, TextSourcesFindTheirImporter)
{
    // Neither readme nor data has an extension, so only the content can tell them apart: data
    // starts with an XML declaration and is expected as XML, readme as text.
    Write(QStringLiteral("readme"), "not xml");
    Write(QStringLiteral("data"), "<?xml version=\"1.0\"?><d/>");
    Write(QStringLiteral("x.XML"), "<d/>");
    Write(QStringLiteral("t.json"), "{}");
    Write(QStringLiteral("b.bin"), "1");
    // Prefixes and file extensions match in any case (bin= and Bin.hex=, x.XML), but the RTF
    // signature does not: {\RTF1 falls back to Text. A text of blanks and a null= source get no
    // importer.
    const struct
    {
        const char *text;
        const char *importer;
    } cases[] = {
        {"'<a/>'", "Text"},
        {"Text=readme", "Text"},
        {"bin=b.bin", "Binary"},
        {"Bin.hex=b.bin", "Binary"},
        {"Bin.base64=b.bin", "Base64"},
        {"Json=t.json", "JSON"},
        {"Json.Text={}", "JSON"},
        {"null=x", "none"},
        {"<a/>", "XML"},
        {"<!-- c --><a/>", "XML"},
        {"[s]\nk=v", "INI"},
        {"File=readme", "Text"},
        {"File=data", "XML"},
        {"readme", "Text"},
        {"x.XML", "XML"},
        {"{\\rtf1\\ansi x}", "Richtext"},
        {"{\\RTF1\\ansi x}", "Text"},
        {"dsn=Sales", "Connect"},
        {"Provider=SQLite;Data Source=x", "Connect"},
        {"select * from t", "DataSet"},
        {"Reg=Software", "Reg"},
        {"Dir=.", "Dir"},
        {"Namespace=", "NsList"},
        {"  ", "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassOf(QString::fromUtf8(c.text)), QLatin1String(c.importer)) << c.text;
}

TEST_F(Dispatch, QuotedXmlIsPlainText)
{
    // The quotes mark the source as literal text. They are taken off, and the markup between them
    // ends up escaped instead of parsed.
    store.AddValue(QStringLiteral("'<a/>'"), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<text>&lt;a/&gt;</text>"));
}

TEST_F(Dispatch, WordWithoutPrefixIsTextAndFileNeedsTheFile)
{
    // This test writes no file called readme, so the bare word becomes the text itself. With the
    // File= prefix a file is demanded, and a missing one raises an error instead of falling back
    // to text.
    store.AddValue(QStringLiteral("readme"), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<text>readme</text>"));
    EXPECT_THROW(store.AddValue(QStringLiteral("File=missing"), QString()), EReadError);
}

TEST_F(Dispatch, ValuesByType)
{
    store.AddValue(42, QStringLiteral("i"));
    store.AddValue(2.5, QStringLiteral("f"));
    store.AddValue(true, QStringLiteral("b"));
    store.AddValue(QDateTime(QDate(2024, 1, 5), QTime(10, 15)), QStringLiteral("d"));
    // The expected forms do not depend on a locale: a decimal point, True with a capital letter,
    // and an ISO date with milliseconds even where they are zero.
    EXPECT_EQ(Imports(), QStringLiteral("<i>42</i><f>2.5</f><b>True</b><d>2024-01-05T10:15:00.000</d>"));
    // QSize fits in a QVariant but has no importer, so it stands for any unsupported type. The
    // message quotes the element name if one was given and leaves that part out otherwise.
    const EImportError error =
        Caught<EImportError>([&] { store.AddValue(QVariant::fromValue(QSize(1, 2)), QStringLiteral("s")); });
    EXPECT_EQ(error.message(),
              QStringLiteral("Der Datentyp der Datenquelle \"s\" kann nicht erkannt werden"));
    EXPECT_EQ(
        Caught<EImportError>([&] { store.AddValue(QVariant::fromValue(QSize(1, 2)), QString()); }).message(),
        QStringLiteral("Der Datentyp der Datenquelle kann nicht erkannt werden"));
}

TEST_F(Import, FileNamedWithoutElementNameKeepsItsShortName)
{
    // An XML name cannot start with a digit or hold a blank, so 12 Monate.txt yields the element
    // Monate, and the name attribute keeps the full base name.
    Write(QStringLiteral("12 Monate.txt"), "Januar");
    store.AddValue(QStringLiteral("12 Monate.txt"), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<Monate name=\"12 Monate\">Januar</Monate>"));
    EXPECT_NE(Toc().indexOf(QStringLiteral("file=\"12 Monate.txt\" path=\"%1\"")
                                .arg(dir.filePath(QStringLiteral("12 Monate.txt")))),
              -1)
        << Toc().toStdString();
}

TEST_F(Import, BinaryFileAsHexLines)
{
    // 65 bytes make 130 hex digits, one byte more than a line of 128 digits holds. The break
    // therefore falls before the last two digits, C0 for the value 64 * 3 = 192.
    QByteArray bytes(65, '\0');
    for (int i = 0; i < 65; ++i)
        bytes[i] = char(i * 3);
    Write(QStringLiteral("b.bin"), bytes);
    Write(QStringLiteral("empty.bin"), QByteArray());
    store.AddValue(QStringLiteral("Bin=b.bin"), QStringLiteral("b"));
    store.AddValue(QStringLiteral("Bin=empty.bin"), QStringLiteral("e"));
    // toHex() returns lower-case digits while the importer writes capitals.
    const QString hex = QString::fromUtf8(bytes.toHex().toUpper());
    xmlNode *b = store.Document().SelectSingleNode(QStringLiteral("/source/b"));
    // Read from the node instead of the serialised text, so the carriage return is compared as the
    // character itself and not as &#13;.
    xmlChar *content = xmlNodeGetContent(b);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(content)),
              hex.left(128) + QStringLiteral("\r\n") + hex.mid(128));
    // xmlNodeGetContent() hands over a copy that the caller has to release; the QString above was
    // made before this.
    xmlFree(content);
    // An empty file still yields its element, without content. The name attribute is there because
    // the base name, empty, differs from the element name, e.
    EXPECT_EQ(Xml(store.Document().SelectSingleNode(QStringLiteral("/source/e"))),
              QStringLiteral("<e name=\"empty\"/>"));
}

TEST_F(Import, Base64InLinesOf76)
{
    // 100 bytes encode to 136 characters, which gives one full line of 76 and a rest of 60.
    const QByteArray bytes(100, 'x');
    Write(QStringLiteral("b.dat"), bytes);
    store.AddValue(QStringLiteral("Bin.base64=b.dat"), QStringLiteral("b"));
    const QString encoded = QString::fromLatin1(bytes.toBase64());
    // There is no name attribute here, since the base name of b.dat equals the element name. The
    // carriage return of the line break is serialised as &#13;.
    EXPECT_EQ(Imports(), QStringLiteral("<b>%1&#13;\n%2</b>").arg(encoded.left(76), encoded.mid(76)));
}

TEST_F(Import, MediaOfTheSessionAsText)
{
    TProvider &provider = *session.Provider();
    // A text medium is imported as escaped text, a binary one as Base64 in lines of 76: the 60
    // bytes of logo.bin make 80 characters, so 4 of them go to a second line.
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("notes.txt"), QStringLiteral("Kraft <150 N>")));
    provider.Add(std::make_unique<TBinMedium>(QStringLiteral("logo.bin"), QByteArray(60, 'x')));
    // A page refers to the style sheet, which no part of the run has defined.
    provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("style.css"), QStringLiteral("page.html")));
    EXPECT_EQ(ClassOf(QStringLiteral("Medium=notes.txt")), QStringLiteral("Media"));

    store.AddValue(QStringLiteral("Medium=notes.txt"), QString());
    // The leading blank and the lower-case prefix are deliberate input: both must still be
    // recognised as a medium.
    store.AddValue(QStringLiteral(" medium=logo.bin"), QStringLiteral("logo"));
    const QString encoded = QString::fromLatin1(QByteArray(60, 'x').toBase64());
    EXPECT_EQ(Imports(), QStringLiteral("<notes>Kraft &lt;150 N&gt;</notes><logo>%1&#13;\n%2</logo>")
                             .arg(encoded.left(76), encoded.mid(76)));
    EXPECT_NE(Toc().indexOf(QStringLiteral("name=\"notes\" origin=\"Extern\" class=\"Media\" deep=\"True\" "
                                           "file=\"notes.txt\"/>")),
              -1)
        << Toc().toStdString();

    // missing.txt was never added, whereas style.css is known to the provider only as a link
    // without content. Both must end in the same error.
    for (const char *name : {"missing.txt", "style.css"})
        EXPECT_EQ(Caught<EImportError>([&] {
                      store.AddValue(QStringLiteral("Medium=%1").arg(QLatin1String(name)), QString());
                  }).message(),
                  QStringLiteral("Medium \"%1\" nicht gefunden").arg(QLatin1String(name)))
            << name;
}

TEST_F(Import, MediumWithoutProviderIsNotFound)
{
    EXPECT_EQ(
        Caught<EImportError>([&] { store.AddValue(QStringLiteral("Medium=a.txt"), QString()); }).message(),
        QStringLiteral("Medium \"a.txt\" nicht gefunden"));
    // Looking for the medium made no provider for the session.
    EXPECT_FALSE(session.HasProvider());
}

TEST_F(Import, DocumentsWhoseEntitiesStandForTooMuchAreRefused)
{
    // Seven kilobytes whose one entity, referred to 2000 times, stands for two million characters.
    QFile fixture(QStringLiteral(MORV_TEST_DATA "/lachen.xml"));
    // Stops the test here if the fixture cannot be opened; otherwise the loop would go on with
    // empty data.
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray laughs = fixture.readAll();
    Write(QStringLiteral("lachen.xml"), laughs);
    QElapsedTimer timer;
    timer.start();
    // The same document comes in twice, once by file name and once as the text itself, because
    // both ways in have to refuse it.
    for (const QString &source : {QStringLiteral("lachen.xml"), QString::fromUtf8(laughs)}) {
        const EDomError error = Caught<EDomError>([&] { store.AddValue(source, QString()); });
        // Checks the reason as well as the type: another parse error would also be an EDomError,
        // but its details would not speak of entities.
        EXPECT_TRUE(error.Details().join(QLatin1Char('\n')).contains(QStringLiteral("Entitäten")))
            << error.Details().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Imports(), QString());
    // The bound covers both attempts together. An importer that expanded the entities before
    // refusing could still pass the checks above but would risk missing this one.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(Import, ArraysAsRecords)
{
    store.AddValue(QVariantList{1, 2, 3}, QString());
    EXPECT_EQ(Imports(), QStringLiteral("<record><data>1</data><data>2</data><data>3</data></record>"));
    // Done() followed by Init() empties the store, so the next expected string does not start with
    // the record from above.
    store.Done();
    store.Init();
    TAddSource source;
    source.Value = QVariantList{QVariantList{1, 2}, QVariantList{3, 4}};
    // Without Deep the outer record and one element for each inner list remain, but the cells 1 to
    // 4 are left out.
    source.Deep = false;
    store.AddIntValue(source);
    EXPECT_EQ(Imports(), QStringLiteral("<record><record/><record/></record>"));
}

TEST_F(Import, ArrayCellsGoThroughTheTextDispatch)
{
    Write(QStringLiteral("cell.txt"), "from file");
    // Each cell is treated like a source text of its own: cell.txt names an existing file and
    // brings its content, word names none and becomes text.
    store.AddValue(QStringList{QStringLiteral("cell.txt"), QStringLiteral("word")}, QStringLiteral("r"));
    // The replace() turns the literal into a plain <cell>, because a base name equal to the
    // element name gets no name attribute.
    EXPECT_EQ(Imports(), QStringLiteral("<r><cell name=\"cell\">from file</cell><text>word</text></r>")
                             .replace(QStringLiteral("<cell name=\"cell\">"), QStringLiteral("<cell>")));
}

TEST_F(Import, NodesHandedOver)
{
    TXMLDOMDocument document;
    ASSERT_TRUE(
        document.LoadXml("<r xmlns:zel='urn:xslt-zel' xmlns:o='urn:o'><o:e a='1' o:b='2'>t<zel:k/></o:e>"
                         "<!--note--></r>"));
    // The element has the text t as its first child and the comment as its next sibling. Both
    // pointers are followed after the element has been imported, so the test relies on the import
    // leaving the source tree as it was.
    xmlNode *element = document.DocumentElement()->children;
    store.AddValue(QVariant::fromValue(element), QString());
    store.AddValue(QVariant::fromValue(element->children), QString());
    store.AddValue(QVariant::fromValue(element->next), QString());
    // The element e and its attribute b lose the prefix o, while zel:k keeps its prefix and gets
    // the namespace declaration it needs to stand alone. Bare text and comment nodes are wrapped
    // in elements named after their kind.
    EXPECT_EQ(Imports(),
              QStringLiteral("<e a=\"1\" b=\"2\">t<zel:k "
                             "xmlns:zel=\"urn:xslt-zel\"/></e><text>t</text><comment>note</comment>"));
}

TEST_F(Import, SourceElementOfTheTemplate)
{
    TXMLDOMDocument document;
    ASSERT_TRUE(document.LoadXml("<h xmlns:z='urn:xslt-zel'><z:source><v>1</v><w/></z:source></h>"));
    // The session is given the prefix that this document binds to urn:xslt-zel. The source element
    // then arrives under the name direct, with its children, or empty when Deep is off.
    session.ZelPrefix = QStringLiteral("z");
    xmlNode *element = document.DocumentElement()->children;
    store.AddValue(QVariant::fromValue(element), QString());
    TAddSource shallow;
    shallow.Value = QVariant::fromValue(element);
    shallow.Deep = false;
    store.AddIntValue(shallow);
    EXPECT_EQ(Imports(), QStringLiteral("<direct><v>1</v><w/></direct><direct/>"));
    EXPECT_NE(Toc().indexOf(QStringLiteral("origin=\"Direct\" class=\"Template\"")), -1)
        << Toc().toStdString();
}

TEST_F(Import, NodeListIsClonedAndStays)
{
    store.AddValue(QStringLiteral("<list><a>1</a><a>2</a></list>"), QString());
    auto list = std::make_shared<TXMLDOMNodeList>();
    // The listed nodes belong to the store's own document, the one the import appends to. They
    // must be cloned: moving them would empty the first list.
    list->AddNodes(store.Document().SelectNodes(QStringLiteral("/source/list/a")));
    store.AddValue(QVariant::fromValue(TNodeListRef(list)), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<list><a>1</a><a>2</a></list><list><a>1</a><a>2</a></list>"));
}

TEST_F(Import, ClientDocumentIsCopied)
{
    auto client = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(client->LoadXml("<doc><v>1</v></doc>"));
    store.AddValue(QVariant::fromValue(TDocumentRef(client)), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<doc><v>1</v></doc>"));
    // The client keeps its document, so the root element must still be in place after the import.
    EXPECT_EQ(Xml(client->DocumentElement()), QStringLiteral("<doc><v>1</v></doc>"));
}

TEST_F(Import, XmlFileIsUsedOrRenamedAndLosesItsSchemaLocation)
{
    // The xsi declaration serves only the schema location and disappears with it, while urn:p
    // stays because p:v uses it.
    Write(QStringLiteral("s.xml"),
          "<?xml version=\"1.0\"?><?style sheet=\"a\"?><doc "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xmlns:p=\"urn:p\" xsi:noNamespaceSchemaLocation=\"doc.xsd\"><p:v>1</p:v></doc>");
    store.AddValue(QStringLiteral("s.xml"), QString());
    // The same file again, now with an element name: the root is renamed from doc to named, and
    // its content stays the same.
    store.AddValue(QStringLiteral("s.xml"), QStringLiteral("named"));
    EXPECT_EQ(Imports(), QStringLiteral("<doc xmlns:p=\"urn:p\" name=\"s\"><p:v>1</p:v></doc>"
                                        "<named xmlns:p=\"urn:p\" name=\"s\"><p:v>1</p:v></named>"));
    // The processing instruction before the root does not reach the imported XML; it is kept in
    // the table of contents, with its quotes escaped.
    EXPECT_NE(Toc().indexOf(QStringLiteral("<instr name=\"style\" value=\"sheet=&quot;a&quot;\"/>")), -1)
        << Toc().toStdString();
}

TEST_F(Import, JsonKeepsOrderAndNames)
{
    store.AddValue(QStringLiteral("Json.Text={\"a\":[1,2],\"b\":{\"c\":true}}"), QString());
    // Covers what XML cannot take over directly: 1.50 keeps its digits, the blank in "first name"
    // becomes a hyphen, the key 9 cannot be an element name and turns into item, and null leaves
    // an empty element.
    store.AddValue(QStringLiteral("Json.Text={\"z\":1.50,\"first name\":null,\"9\":\"x<y\",\"f\":false}"),
                   QStringLiteral("j"));
    // An array at the top gives one object element per entry, even for the plain number 2, whereas
    // an array below a key repeats that key, as with a above.
    store.AddValue(QStringLiteral("Json.Text=[{\"k\":1},2]"), QStringLiteral("arr"));
    EXPECT_EQ(Imports(),
              QStringLiteral("<json><object><a>1</a><a>2</a><b><c>True</c></b></object></json>"
                             "<j><object><z>1.50</z><first-name/><item>x&lt;y</item><f>False</f></object></j>"
                             "<arr><object><k>1</k></object><object>2</object></arr>"));
}

// A JSON file is UTF-8 unless its byte-order mark names another encoding; read as Windows-1252 the
// umlaut came out as two characters.
TEST_F(Import, JsonFilesAreUtf8WithoutByteOrderMark)
{
    const QString text = QStringLiteral("{\"Ort\":\"G\u00f6rlitz\"}");
    // FF FE is the byte-order mark of little-endian UTF-16, so the loop appends the low byte of
    // each character first: U+00F6 becomes F6 00.
    QByteArray utf16("\xff\xfe");
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    const struct
    {
        const char *file;
        QByteArray content;
    } cases[] = {
        {"plain.json", text.toUtf8()},
        {"marked.json", QByteArray("\xef\xbb\xbf") + text.toUtf8()},
        {"wide.json", utf16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Write(QString::fromLatin1(c.file), c.content);
        store.AddValue(QStringLiteral("Json=") + QLatin1String(c.file), QStringLiteral("j"));
    }
    EXPECT_EQ(Imports().toStdString(), "<j name=\"plain\"><object><Ort>G\u00f6rlitz</Ort></object></j>"
                                       "<j name=\"marked\"><object><Ort>G\u00f6rlitz</Ort></object></j>"
                                       "<j name=\"wide\"><object><Ort>G\u00f6rlitz</Ort></object></j>");
}

// XML cannot carry control characters but the tab and the line ends: a string with them became a
// document that did not read again.
TEST_F(Import, JsonControlCharactersThatXmlCannotCarryAreLeftOut)
{
    // The raw string leaves the escapes for the JSON parser to decode. Of the decoded characters
    // \b, \f, U+0001 and U+FFFF are dropped, and the tab stays.
    store.AddValue(QStringLiteral(R"(Json.Text=["a\b\f\u0001b\tc\uFFFFd"])"), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<json><object>ab\tcd</object></json>"));
}

TEST_F(Import, MalformedJsonNamesThePlace)
{
    // In order: a missing value, a comma with nothing after it, text after the end, no text at
    // all, an unknown escape and a literal cut short.
    for (const char *text : {"{\"a\":}", "[1,]", "{\"a\":1} x", "", "[\"\\q\"]", "tru"})
        EXPECT_THROW(store.AddValue(QStringLiteral("Json.Text=") + QLatin1String(text), QString()),
                     EImportError)
            << text;
    // Positions count from 1: the bracket that comes where a value is due is the fourth character.
    EXPECT_EQ(
        Caught<EImportError>([&] { store.AddValue(QStringLiteral("Json.Text=[1,]"), QString()); }).message(),
        QStringLiteral("Ungültiger JSON-Text an Position 4"));
    // The brackets balance, so the 600 levels of nesting are the only reason to refuse this text.
    const QString deep = QString(600, QLatin1Char('[')) + QString(600, QLatin1Char(']'));
    EXPECT_THROW(store.AddValue(QStringLiteral("Json.Text=") + deep, QString()), EImportError);
}

TEST_F(Import, RichTextBecomesParagraphsAndRuns)
{
    // \'f6 is the hex form of ö. The \par at the end closes the centred paragraph and must not add
    // an empty one.
    Write(QStringLiteral("r.rtf"), "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                   "Plain {\\b fett} und {\\i\\ul sch\\'f6n}\\par\\qc Mitte\\par}");
    store.AddValue(QStringLiteral("r.rtf"), QString());
    // Text without any \par still forms a paragraph.
    store.AddValue(QStringLiteral("{\\rtf1\\ansi Zeile}"), QStringLiteral("memo"));
    EXPECT_EQ(Imports(), QStringLiteral("<r><p>Plain <b>fett</b> und <i><u>sch\u00f6n</u></i></p>"
                                        "<p align=\"center\">Mitte</p></r><memo><p>Zeile</p></memo>"));
    // The extension alone picks the rich text importer, so foreign content in the file raises an
    // error and is not taken as text.
    Write(QStringLiteral("bad.rtf"), "no rich text");
    EXPECT_THROW(store.AddValue(QStringLiteral("bad.rtf"), QString()), ERtfError);
}

TEST_F(Import, IniInFileOrder)
{
    // Neither sections nor keys are in alphabetical order, which would expose any sorting. The
    // file also holds blanks around an equals sign, a note line to be skipped and a key without a
    // value.
    Write(QStringLiteral("c.ini"), "[Zeta]\nb=2\na = 1\n; note\n[Alpha]\nx=\n");
    store.AddValue(QStringLiteral("c.ini"), QString());
    TAddSource shallow;
    shallow.Value = QStringLiteral("c.ini");
    // Without Deep the sections are listed but their keys are not.
    shallow.Deep = false;
    store.AddIntValue(shallow);
    EXPECT_EQ(
        Imports(),
        QStringLiteral("<c name=\"c\"><section name=\"Zeta\"><key name=\"b\">2</key><key name=\"a\">1</key>"
                       "</section><section name=\"Alpha\"><key name=\"x\"/></section></c>"
                       "<c name=\"c\"><section name=\"Zeta\"/><section name=\"Alpha\"/></c>")
            .replace(QStringLiteral("<c name=\"c\">"), QStringLiteral("<c>")));
    // The message names the full path, although the caller passed only the file name.
    EXPECT_EQ(Caught<EImportError>([&] { store.AddFile(QStringLiteral("gone.ini"), stNull); }).message(),
              QStringLiteral("Datei \"%1\" nicht gefunden").arg(dir.filePath(QStringLiteral("gone.ini"))));
}

} // namespace
