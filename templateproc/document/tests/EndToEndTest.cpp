/*
 * Runs a report template over one XML and one JSON source and compares the written result with a
 * golden file. The same run also has to leave its logs behind: they are saved to a temporary
 * directory, read back with libxml2 and queried by XPath, so the files on disk are tested and not
 * the objects in memory. The sources are added before the template is loaded, and the logs are
 * saved before source and document are closed.
 */
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"

#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <gtest/gtest.h>

namespace {

QString DataFile(const char *name)
{
    // MORV_TEST_DATA has to be a string literal, because the compiler joins it with the slash.
    return QStringLiteral(MORV_TEST_DATA "/") + QString::fromUtf8(name);
}

QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that does not open fails the test without stopping it; the caller then compares with
    // an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// The texts that the XPath expression selects in the XML file as libxml2 reads it, joined by "|".
std::string Select(const QString &fileName, const char *xpath)
{
    xmlDoc *doc = xmlReadFile(fileName.toUtf8().constData(), nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << fileName.toStdString();
    if (!doc)
        return {};
    xmlXPathContext *context = xmlXPathNewContext(doc);
    // An expression that cannot be evaluated gives null. The loop then adds nothing, so the answer
    // is empty, just as when no node matches.
    xmlXPathObject *found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(xpath), context);
    std::string texts;
    for (int i = 0; found && found->nodesetval && i < found->nodesetval->nodeNr; ++i) {
        xmlChar *text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
        if (i > 0)
            texts += '|';
        texts += reinterpret_cast<const char *>(text);
        xmlFree(text);
    }
    // The node set points into the document, so it is freed first.
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return texts;
}

TEST(DocumentEndToEnd, AReportTemplateOverXmlAndJsonGivesTheGoldenResultAndItsLogs)
{
    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};
    session.IncludePath().SetByCall(QStringLiteral(MORV_TEST_DATA));
    session.ReportPath().SetByCall(dir.path());
    session.RequireReport();
    source.Init();
    document.Init();
    source.AddFile(DataFile("series.xml"), stNull);
    source.AddFile(DataFile("place.json"), stNull);
    session.Template = DataFile("report.xhtml");
    document.Load();
    EXPECT_TRUE(document.Execute());
    EXPECT_EQ(QString::fromUtf8(document.Output().Result()).toStdString(),
              QString::fromUtf8(ReadFile(DataFile("report.golden.xhtml"))).toStdString());
    EXPECT_EQ(session.Title.toStdString(), "Messbericht Tür 4");

    session.Report()->SaveToLogFile(QStringLiteral("report.xml"));
    session.ErrorLog().SaveToLogFile(QStringLiteral("errors.xml"));
    const QString report = dir.filePath(QStringLiteral("report.xml"));
    const QString errors = dir.filePath(QStringLiteral("errors.xml"));
    // Every kind of rule of the template ran, the repeat once per measure.
    for (const char *rule : {"content", "select", "repeat", "format", "if", "ifnot", "include", "exchange"}) {
        SCOPED_TRACE(rule);
        EXPECT_NE(Select(report, (std::string("//rule[@name='") + rule + "']/@name").c_str()), "");
    }
    EXPECT_EQ(Select(report, "//rule[@name='repeat']/@index"), "1|2|3");
    // Several items would be joined by "|", so the exact match also proves that there is just one
    // error.
    EXPECT_EQ(Select(errors, "//item/@value"), "Berechnung von \"'a'b'\" gescheitert");
    EXPECT_EQ(Select(errors, "//item/@rule"), "content");
    source.Done();
    document.Done();
}

} // namespace
