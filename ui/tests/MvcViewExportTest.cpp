/*
 * Exports a tree view's model, or rows read from a panel of controls, to CSV, JSON and XML and
 * checks that the texts survive. Tests fill a fixture, call TViewToStrings and read the output
 * back with ParseCsv, JsonRows or ParseXml, so that values can be compared without fixing the
 * spelling of the output. The fixtures build on each other: ViewExport holds the model and view,
 * SaveList adds a save dialog and a temporary folder, ControlListExport adds the panel and its row
 * data. For saving, Answer has to be queued before SaveListAs runs the dialog; Read then fetches
 * the bytes written.
 */
#include "ui/controls/ExtCtrlsX.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.ViewUtils.h"

#include "foundation/base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

using TTable = QList<QStringList>;

// A list view over a real item model; a row may have fewer texts than there are columns.
struct ViewExport : ::testing::Test
{
    // Declared before the view, so that it is destroyed after the view that points at it.
    QStandardItemModel model;
    QTreeView view;

    // The object name matters to the tests: it comes back as the key of the JSON array and as the
    // XML root. Rows are appended, so a second call would add to the rows already there.
    void Fill(const QString &name, const QStringList &captions, const TTable &rows)
    {
        view.setObjectName(name);
        // The captions fix the number of columns, so a row with fewer texts leaves cells without
        // an item instead of narrowing the list.
        model.setColumnCount(int(captions.size()));
        model.setHorizontalHeaderLabels(captions);
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &text : row)
                items << new QStandardItem(text);
            // The model takes over the items and deletes them.
            model.appendRow(items);
        }
        view.setModel(&model);
    }
};

// CSV as a reader that knows quoting reads it: fields split at ";" outside quotes, "" inside quotes a
// quote, line ends inside quotes part of the field.
TTable ParseCsv(const QString &text)
{
    TTable lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Looks one character ahead to tell a doubled quote from a closing one, and skips the
            // second of the pair. In "Halt""" the first two of the three quotes at the end give
            // one quote character and the third closes the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            // The opening quote is not part of the field. Separators and line ends from here to
            // the closing quote are plain text.
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else if (c == u'\n') {
            // The last field has no ";" after it, so the line end must store it. An empty line
            // therefore gives one empty field, not none.
            fields << field;
            lines << fields;
            fields.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Only a line end outside quotes stores a line; text after the last one is dropped. Callers
    // that join lines with "\n" must append one more or lose the last row.
    return lines;
}

// The column captions of the XML's "columns" element, the rows' attribute values in that order and
// whether libxml2 found the text well-formed.
struct TXmlRead
{
    QString Root;
    QStringList Captions;
    TTable Rows;
};

// A missing attribute gives a marker text instead of an empty string, so a test can tell a column
// that was left out from one that is empty.
QString Prop(xmlNode *node, const QString &name)
{
    // The temporary UTF-8 array lives until the call returns, so its pointer may be passed here
    // but not kept. The result is a copy that the caller has to release with xmlFree.
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name.toUtf8().constData()));
    if (!value)
        return QStringLiteral("<fehlt>");
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

// Item attributes are looked up by the names gathered from "columns", so that element must come
// before the items. An item ahead of it would give an empty row.
TXmlRead ParseXml(const QByteArray &bytes)
{
    TXmlRead read;
    // Owns the whole tree: the node pointers used below are valid only while it lives.
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(bytes.constData(), int(bytes.size()), "list.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the null check below returns an empty result.
    EXPECT_NE(doc, nullptr) << bytes.constData();
    if (!doc)
        return read;
    xmlNode *root = xmlDocGetRootElement(doc.get());
    read.Root = QString::fromUtf8(reinterpret_cast<const char *>(root->name));
    QStringList names;
    for (xmlNode *node = root->children; node; node = node->next) {
        // White space between elements appears as text nodes, which are neither columns nor items.
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const QByteArray element(reinterpret_cast<const char *>(node->name));
        if (element == "columns") {
            for (xmlNode *column = node->children; column; column = column->next)
                if (column->type == XML_ELEMENT_NODE) {
                    // "name" says which attribute of an item holds this column, while "caption"
                    // keeps the text as the list shows it. The two differ where a caption is no
                    // valid attribute name.
                    names << Prop(column, "name");
                    read.Captions << Prop(column, "caption");
                }
        } else {
            EXPECT_EQ(element, "item");
            QStringList row;
            for (const QString &name : names)
                row << Prop(node, name);
            read.Rows << row;
        }
    }
    return read;
}

// Values are looked up by key, because QJsonObject does not keep the order in which keys were
// written. A missing key and a value that is not a string both give the marker, so an exported
// number or boolean would fail the comparison.
TTable JsonRows(const QJsonArray &array, const QStringList &captions)
{
    TTable rows;
    for (const QJsonValue &item : array) {
        QStringList row;
        for (const QString &caption : captions)
            row << item.toObject().value(caption).toString(QStringLiteral("<fehlt>"));
        rows << row;
    }
    return rows;
}

TEST_F(ViewExport, TwoRowsAsCsvJsonAndXml)
{
    Fill("List1", {"A", "B"}, {{"x", "y"}, {"u", "v"}});
    QStringList csv;
    TViewToStrings::ListToCSV(view, csv);
    EXPECT_EQ(csv, (QStringList{"A;B", "x;y", "u;v"}));

    QStringList json;
    TViewToStrings::ListToJson(view, json);
    // Fatal, because json[0] is read next. The whole JSON text is one entry, unlike CSV with an
    // entry for each row.
    ASSERT_EQ(json.size(), 1);
    EXPECT_EQ(json[0], R"({"List1":[{"A":"x","B":"y"},{"A":"u","B":"v"}]})");

    QStringList xml;
    TViewToStrings::ListToXML(view, xml);
    const TXmlRead read = ParseXml(xml.join(u'\n').toUtf8());
    EXPECT_EQ(read.Root, "List1");
    EXPECT_EQ(read.Captions, (QStringList{"A", "B"}));
    EXPECT_EQ(read.Rows, (TTable{{"x", "y"}, {"u", "v"}}));
    EXPECT_TRUE(xml[0].startsWith("<?xml")) << xml[0].toStdString();
}

// Captions that are no XML names, texts with separators, quotes and line ends, and a short row.
TEST_F(ViewExport, AwkwardTextsAndShortRowsComeBackAsTheListShowsThem)
{
    // The two equal captions need different attribute names, as XML forbids the same attribute
    // twice in one element. Names that begin with "xml" are reserved by the standard.
    const QStringList captions{"Kraft [N]", "1. Wert", "Name", "Name", "xml-Daten", "Größe ÷ 2"};
    Fill("Liste der Kräfte", captions,
         {{"12;5", "Er sagte \"Halt\"", "zwei\nZeilen", "a\r\nb", "<&>", "ä"}, {"nur eins"}});
    // The short row is expected with empty texts, not with the missing marker, so the exports have
    // to write its five absent cells too.
    const TTable expected{{"12;5", "Er sagte \"Halt\"", "zwei\nZeilen", "a\r\nb", "<&>", "ä"},
                          {"nur eins", "", "", "", "", ""}};

    QStringList csv;
    TViewToStrings::ListToCSV(view, csv);
    // The added line feed makes ParseCsv store the last row. Rows are counted after parsing, since
    // a quoted text can itself contain line feeds.
    const TTable csvRead = ParseCsv(csv.join(u'\n') + u'\n');
    ASSERT_EQ(csvRead.size(), 3) << csv.join(u'|').toStdString();
    EXPECT_EQ(csvRead[0], captions);
    EXPECT_EQ(csvRead.mid(1), expected);

    QStringList json;
    TViewToStrings::ListToJson(view, json);
    ASSERT_EQ(json.size(), 1);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json[0].toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json[0].toStdString();
    const QJsonArray rows = doc.object().value("Liste der Kräfte").toArray();
    // The second of two captions alike is keyed apart: every column comes back.
    EXPECT_EQ(JsonRows(rows, {"Kraft [N]", "1. Wert", "Name", "Name_2", "xml-Daten", "Größe ÷ 2"}), expected);

    QStringList xml;
    TViewToStrings::ListToXML(view, xml);
    const TXmlRead read = ParseXml(xml.join(u'\n').toUtf8());
    // Spaces become underscores, while "ä" stays because it is allowed in an XML name.
    EXPECT_EQ(read.Root, "Liste_der_Kräfte");
    EXPECT_EQ(read.Captions, captions);
    // XML attribute values normalise line ends to spaces unless written as references; the writer
    // writes them as references, so they come back.
    EXPECT_EQ(read.Rows, expected);
}

// Characters that XML 1.0 cannot carry at all come back visibly escaped in XML and whole in JSON; every
// other character, beyond the basic plane too, comes back as it was.
TEST_F(ViewExport, ControlCharactersAreKeptInJsonAndVisibleInXml)
{
    // The control characters are appended as QChar values, which keeps them visible in the source.
    const QString bell = QStringLiteral("a") + QChar(0x07) + QStringLiteral("b");
    // Half of a surrogate pair with no partner, so it stands for no character.
    const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y");
    // The four leading bytes are one character beyond the basic plane, which QString holds as a
    // complete surrogate pair. An escape that looked at single code units would wrongly break it
    // up.
    const QString wide = QString::fromUtf8("\xF0\x9F\x94\xA7 \t\x01");
    Fill("List1", {"Wert", QStringLiteral("Spalte") + QChar(0x1B)},
         {{bell, lone}, {wide, QString(QChar(0xFFFF))}});

    QStringList json;
    TViewToStrings::ListToJson(view, json);
    ASSERT_EQ(json.size(), 1);
    // Only "Wert" is compared; how the lone surrogate and U+FFFF of the second column come back
    // from JSON is not checked.
    EXPECT_EQ(JsonRows(QJsonDocument::fromJson(json[0].toUtf8()).object().value("List1").toArray(), {"Wert"}),
              (TTable{{bell}, {wide}}));

    QStringList xml;
    TViewToStrings::ListToXML(view, xml);
    const TXmlRead read = ParseXml(xml.join(u'\n').toUtf8());
    EXPECT_EQ(read.Captions, (QStringList{"Wert", "Spalte\\u001B"}));
    EXPECT_EQ(read.Rows, (TTable{{"a\\u0007b", "x\\uD800y"},
                                 {QString::fromUtf8("\xF0\x9F\x94\xA7 \t\\u0001"), "\\uFFFF"}}));
}

// The second argument of XmlName is the fallback for captions that leave nothing usable, such as
// "[]", "" or "_".
TEST(XmlNames, CaptionsBecomeWellFormedNames)
{
    // In "Kraft [N]" the space and the bracket together give one underscore and the closing
    // bracket at the end gives none. In "a × b" three characters shrink to one underscore. A
    // leading digit, "-" or "xml" is kept behind an added underscore: "1. Wert" becomes
    // "_1._Wert".
    const struct
    {
        const char *caption;
        const char *name;
    } cases[] = {{"Kraft [N]", "Kraft_N"}, {"1. Wert", "_1._Wert"}, {"xmlWert", "_xmlWert"},
                 {"Größe", "Größe"},       {"a × b", "a_b"},        {"[]", "column"},
                 {"", "column"},           {"-x", "_-x"},           {"_", "column"}};
    for (const auto &c : cases)
        EXPECT_EQ(TViewToStrings::XmlName(QString::fromUtf8(c.caption), "column"), QString::fromUtf8(c.name))
            << c.caption;
}

// The save dialog runs for real offscreen and is answered from its own event loop.
struct SaveList : ViewExport
{
    QTemporaryDir dir;
    QFileDialog dialog;

    // Answer works on Qt's own dialog widgets, which a native dialog would not offer.
    SaveList() { dialog.setOption(QFileDialog::DontUseNativeDialog); }

    // Must be called before SaveListAs: the zero timer fires only once an event loop runs, which
    // is then the dialog's. Filter and file are captured by value because the arguments are gone
    // by that time.
    void Answer(const QString &filter, const QString &file)
    {
        QTimer::singleShot(0, &dialog, [this, filter, file] {
            dialog.selectNameFilter(filter);
            // While the name edit has the focus, a visible QFileDialog does not write the selected
            // file into it, so the focus is taken away first.
            if (QWidget *focus = dialog.focusWidget())
                focus->clearFocus();
            dialog.selectFile(file);
            // QFileDialog declares accept protected, QDialog public. The call is virtual, so the
            // file dialog's own version still runs.
            static_cast<QDialog &>(dialog).accept();
        });
    }

    // Opened without text mode, so line ends and the byte order mark reach the test unchanged. A
    // file that cannot be opened records a failure and gives an empty array.
    QByteArray Read(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
};

TEST_F(SaveList, ChosenFormatIsWrittenWithByteOrderMarkAndCrLf)
{
    Fill("List1", {"A", "B"}, {{"x", "y"}, {"u", "v"}});
    // The name has no extension, yet the file read below is "liste.csv": the chosen format
    // supplies it.
    Answer(FileFormatFilter(ftCsv), dir.filePath("liste"));
    ASSERT_TRUE(TViewToStrings::SaveListAs(view, dialog));
    // The literal is split because "A" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(Read(dir.filePath("liste.csv")), QByteArray("\xEF\xBB\xBF"
                                                          "A;B\r\nx;y\r\nu;v\r\n"));

    Answer(FileFormatFilter(ftJson), dir.filePath("liste.json"));
    ASSERT_TRUE(TViewToStrings::SaveListAs(view, dialog));
    const QByteArray json = Read(dir.filePath("liste.json"));
    ASSERT_TRUE(json.startsWith("\xEF\xBB\xBF") && json.endsWith("]}\r\n"));
    // The JSON text starts after the three bytes of the byte order mark.
    EXPECT_EQ(JsonRows(QJsonDocument::fromJson(json.mid(3)).object().value("List1").toArray(), {"A", "B"}),
              (TTable{{"x", "y"}, {"u", "v"}}));

    Answer(FileFormatFilter(ftXml), dir.filePath("liste.xml"));
    ASSERT_TRUE(TViewToStrings::SaveListAs(view, dialog));
    const QByteArray xml = Read(dir.filePath("liste.xml"));
    ASSERT_TRUE(xml.startsWith("\xEF\xBB\xBF<?xml"));
    // With the CR LF pairs removed, any line feed left would be one written without its carriage
    // return.
    EXPECT_FALSE(xml.mid(3).replace("\r\n", "").contains('\n'));
    EXPECT_EQ(ParseXml(xml).Rows, (TTable{{"x", "y"}, {"u", "v"}}));
}

TEST_F(SaveList, CancelWritesNothingAndAnUnwritableFileIsAnError)
{
    Fill("List1", {"A"}, {{"x"}});
    QTimer::singleShot(0, &dialog, [this] { dialog.reject(); });
    EXPECT_FALSE(TViewToStrings::SaveListAs(view, dialog));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // The folder "fehlt" was never created, so the dialog is accepted but the file cannot be
    // opened for writing.
    Answer(FileFormatFilter(ftCsv), dir.filePath("fehlt/liste.csv"));
    EXPECT_THROW(TViewToStrings::SaveListAs(view, dialog), EWriteError);
}

// A control list of parts: each row is drawn from one panel with a labelled name edit, a check box, a
// combo box and a picture, which the draw handler fills with the row's values.
struct ControlListExport : SaveList
{
    // Kind is an index into the combo box's items, and it is the index, not the item's text, that
    // the exports are expected to show.
    struct TPart
    {
        QString Name;
        bool Active;
        int Kind;
    };
    // Parent of the controls below, so it must be declared before them; it also deletes them.
    QWidget panel;
    TLabelEdit *name = new TLabelEdit(&panel);
    QCheckBox *active = new QCheckBox(&panel);
    QComboBox *kind = new QComboBox(&panel);
    QLabel *picture = new QLabel(&panel);
    QList<TPart> parts{{"Tür; links", true, 1}, {"Klappe \"hinten\"", false, 0}};
    // Records each call of the draw handler, so a test can check which rows were drawn and in what
    // order.
    QList<int> drawn;
    const QStringList captions{"Name", "Aktiv", "Art", "Bild"};
    TControlRows list;

    ControlListExport()
    {
        // This label text turns up in no expected result: column names come from the captions
        // passed in, not from the edit's label.
        name->EditLabel()->setText(QStringLiteral("Bezeichnung"));
        kind->addItems({"Tür", "Klappe"});
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::blue);
        picture->setPixmap(pixmap);
        list.Name = QStringLiteral("Teile");
        list.Count = int(parts.size());
        list.Panel = &panel;
        // Loads one row into the shared controls, from which the export then reads. Row 0 sets
        // "Tür; links", checked and index 1, which become "Tür; links", "True" and "1"; the
        // picture is the same for both rows.
        list.OnBeforeDrawItem = [this](int row) {
            drawn << row;
            name->setText(parts[row].Name);
            active->setChecked(parts[row].Active);
            kind->setCurrentIndex(parts[row].Kind);
        };
    }
};

TEST_F(ControlListExport, RowsAreTheControlsValuesAfterTheDrawHandlerFilledThem)
{
    const TTable expected{{"Tür; links", "True", "1", "<Image>"},
                          {"Klappe \"hinten\"", "False", "0", "<Image>"}};
    QStringList csv;
    TViewToStrings::ListToCSV(list, captions, csv);
    // Checked before the next export, which would draw the rows again and add to the record.
    EXPECT_EQ(drawn, (QList<int>{0, 1}));
    const TTable csvRead = ParseCsv(csv.join(u'\n') + u'\n');
    ASSERT_EQ(csvRead.size(), 3) << csv.join(u'|').toStdString();
    EXPECT_EQ(csvRead[0], captions);
    EXPECT_EQ(csvRead.mid(1), expected);

    QStringList json;
    TViewToStrings::ListToJson(list, captions, json);
    ASSERT_EQ(json.size(), 1);
    EXPECT_EQ(JsonRows(QJsonDocument::fromJson(json[0].toUtf8()).object().value("Teile").toArray(), captions),
              expected);

    // The old entry has to be replaced: left in front of the XML declaration, it would make the
    // text malformed.
    QStringList xml{"vorher"};
    TViewToStrings::ListToXML(list, captions, xml);
    const TXmlRead read = ParseXml(xml.join(u'\n').toUtf8());
    EXPECT_EQ(read.Root, "Teile");
    EXPECT_EQ(read.Captions, captions);
    EXPECT_EQ(read.Rows, expected);
}

// Fewer captions than controls, and two alike: each control is a column of its own in both exports.
TEST_F(ControlListExport, EveryControlIsAColumnWhateverTheCaptions)
{
    const QStringList few{"Name", "Name"};
    const TTable expected{{"Tür; links", "True", "1", "<Image>"},
                          {"Klappe \"hinten\"", "False", "0", "<Image>"}};
    QStringList json;
    TViewToStrings::ListToJson(list, few, json);
    ASSERT_EQ(json.size(), 1);
    const QJsonArray rows = QJsonDocument::fromJson(json[0].toUtf8()).object().value("Teile").toArray();
    // The controls without a caption fall back to "column", and a repeated key gets a number, so
    // none overwrites another.
    EXPECT_EQ(JsonRows(rows, {"Name", "Name_2", "column", "column_2"}), expected) << json[0].toStdString();
    for (const QJsonValue &row : rows)
        EXPECT_EQ(row.toObject().size(), 4);

    QStringList xml;
    TViewToStrings::ListToXML(list, few, xml);
    const TXmlRead read = ParseXml(xml.join(u'\n').toUtf8());
    // XML keeps the missing captions empty, yet the rows below are read through attribute names,
    // which therefore have to differ.
    EXPECT_EQ(read.Captions, (QStringList{"Name", "Name", "", ""}));
    EXPECT_EQ(read.Rows, expected);
}

TEST_F(ControlListExport, NoRowsGiveCaptionsAnEmptyArrayAndAnEmptyRoot)
{
    list.Count = 0;
    QStringList csv;
    TViewToStrings::ListToCSV(list, captions, csv);
    EXPECT_EQ(csv, QStringList{"Name;Aktiv;Art;Bild"});
    QStringList json;
    TViewToStrings::ListToJson(list, captions, json);
    EXPECT_EQ(json, QStringList{R"({"Teile":[]})"});
    QStringList xml;
    TViewToStrings::ListToXML(list, captions, xml);
    const TXmlRead read = ParseXml(xml.join(u'\n').toUtf8());
    EXPECT_EQ(read.Root, "Teile");
    EXPECT_TRUE(read.Rows.isEmpty());
}

TEST_F(ControlListExport, WithoutDrawHandlerNothingIsRenderedAndTheFileHoldsOnlyTheByteOrderMark)
{
    list.OnBeforeDrawItem = nullptr;
    // Without a handler the list passed in stays as it was, whereas a normal export replaces its
    // contents.
    QStringList strings{"vorher"};
    TViewToStrings::ListToCSV(list, captions, strings);
    TViewToStrings::ListToJson(list, captions, strings);
    TViewToStrings::ListToXML(list, captions, strings);
    EXPECT_EQ(strings, QStringList{"vorher"});
    Answer(FileFormatFilter(ftJson), dir.filePath("teile.json"));
    // Having nothing to render does not count as a failure: the save still reports success.
    ASSERT_TRUE(TViewToStrings::SaveListAs(list, captions, dialog));
    EXPECT_EQ(Read(dir.filePath("teile.json")), QByteArray("\xEF\xBB\xBF"));
}

TEST_F(ControlListExport, SavedAsCsvWithByteOrderMarkAndCrLf)
{
    Answer(FileFormatFilter(ftCsv), dir.filePath("teile"));
    ASSERT_TRUE(TViewToStrings::SaveListAs(list, captions, dialog));
    const QByteArray bytes = Read(dir.filePath("teile.csv"));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // ParseCsv treats only line feeds as line ends, so a carriage return left in would stick to
    // the last field of each row.
    EXPECT_EQ(
        ParseCsv(QString::fromUtf8(bytes.mid(3)).remove(u'\r')).mid(1),
        (TTable{{"Tür; links", "True", "1", "<Image>"}, {"Klappe \"hinten\"", "False", "0", "<Image>"}}));
}

} // namespace
