/*
 * Prepares session, sources and document for the rule tests and sends templates through a TCycle.
 * A test adds its data first; Run then parses the template into doc, settles the rule prefix and
 * calls Walk, which hands the fixture's members to the cycle and keeps its stop reason. RunBody
 * wraps a fragment for Run, and CheckWalk compares both the text and the logged errors. Run itself
 * does not clear the error log.
 */
#include "templateproc/rules/tests/RuleFixture.h"

#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/rules/Zep.Cycle.h"

#include <QFile>
#include <QThread>

#include <libxml/tree.h>

RuleFixture::RuleFixture()
{
    session.TemplatePath().SetByCall(dir.path());
    source.Init();
    // This has to be set before a template is loaded, since tests compare the indentation between
    // elements.
    doc.SetPreserveWhiteSpace(true);
    TNamespaces namespaces;
    namespaces.Add(QStringLiteral("h"), QLatin1String(TZelBase::XhtmlNamespace));
    doc.SetSelectionNamespaces(namespaces);
}

RuleFixture::~RuleFixture()
{
    source.Done();
}

void RuleFixture::AddData(const QString &xml)
{
    source.AddValue(xml, QString());
}

QString RuleFixture::Write(const QString &name, const QByteArray &content) const
{
    const QString fileName = dir.filePath(name);
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return fileName;
}

QString RuleFixture::Run(const QString &templateText)
{
    EXPECT_TRUE(doc.LoadXml(templateText.toUtf8())) << doc.ParseError().Reason.toStdString();
    session.ZelPrefix = QStringLiteral("zel");
    // Only declarations on the root element count. A default declaration has no prefix and is
    // skipped, and "zel" stays if none matches.
    for (xmlNs *ns = doc.DocumentElement()->nsDef; ns; ns = ns->next)
        if (ns->prefix && xmlStrcmp(ns->href, reinterpret_cast<const xmlChar *>("urn:xslt-zel")) == 0)
            session.ZelPrefix = QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix));
    Walk();
    // The root element itself is left out, so results of RunBody come without the wrapping div.
    return Inner(doc.DocumentElement());
}

QString RuleFixture::RunBody(const char *body, const char *prefix)
{
    // Both texts go into a single arg call, so a "%1" inside the body is not taken for a
    // placeholder.
    return Run(QStringLiteral("<div xmlns:%1=\"urn:xslt-zel\">%2</div>")
                   .arg(QString::fromUtf8(prefix), QString::fromUtf8(body)));
}

void RuleFixture::CheckWalk(const TWalkCase &c)
{
    SCOPED_TRACE(c.Body);
    session.ErrorLog().Clear();
    EXPECT_EQ(S(RunBody(c.Body)), c.Result);
    const QStringList errors = Errors();
    // A null Error demands an empty log; several messages are compared as one text, joined by "|".
    if (c.Error)
        EXPECT_EQ(S(errors), c.Error);
    else
        EXPECT_TRUE(errors.isEmpty()) << S(errors);
}

void RuleFixture::Walk()
{
    session.MimeType = mimeHtml;
    root.Init();
    // The sources' element "data" is where expressions start; the store's root without one.
    root.SourceNode = source.Document().SelectSingleNode(QStringLiteral("/source/data"));
    if (!root.SourceNode)
        root.SourceNode = source.Document().DocumentElement();
    root.HtmlNode = doc.DocumentElement();
    root.TreeLevel = 1;
    // The cycle takes over the shuttle, but the shuttle only points to the fixture's members,
    // which outlive the cycle.
    auto shuttle = std::make_unique<TShuttle>();
    shuttle->Doc = &doc;
    shuttle->Source = &source;
    shuttle->Include = &include;
    shuttle->Session = &session;
    shuttle->Output = &output;
    TCycle cycle(std::move(shuttle));
    QThread::msleep(ulong(delayBeforeWalk));
    cycle.Transform(root);
    // The stop reason is copied out because the shuttle ends with the cycle.
    stop = cycle.Shuttle().Stop;
}

QString RuleFixture::Inner(const xmlNode *node)
{
    // The children are dumped one after another, text and comments included; a node without
    // children gives an empty string.
    QString text;
    for (const xmlNode *child = node->children; child; child = child->next) {
        xmlBuffer *buffer = xmlBufferCreate();
        xmlNodeDump(buffer, node->doc, const_cast<xmlNode *>(child), 0, 0);
        text += QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)));
        xmlBufferFree(buffer);
    }
    return text;
}

QStringList RuleFixture::Errors()
{
    QStringList messages;
    TXMLDOMDocument &log = session.ErrorLog().Report();
    for (xmlNode *value : log.SelectNodes(QStringLiteral("//@value")))
        messages << QString::fromUtf8(reinterpret_cast<const char *>(value->children->content));
    return messages;
}
