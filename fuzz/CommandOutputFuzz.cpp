// A template's command rule runs a program and keeps what it wrote in the variable "result", which
// expressions read in the document and in the stylesheets the run generates for them. A program may
// write any bytes. Here a program writes the input (cat of the input's file) under a small output limit:
// the variable must read back, in the document and through a generated stylesheet, as exactly the text
// the run kept (the output up to the limit, decoded, without what XML cannot carry), and the run's errors
// must say why when it kept less than the whole output; never a crash, a leak or a hang.
#include "fuzz/FuzzEnvironment.h"
#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/rules/Zep.Cycle.h"
#include "templateproc/rules/Zep.Output.Intf.h"

#include <QRegularExpression>

#include <libxml/tree.h>

#include <cstdint>
#include <memory>

namespace {

constexpr qint64 OutputLimit = 4096;

// The output of a run as far as the walk asks it: errors are not shown in the document.
class TWalkOutput : public IOutput
{
public:
    TShowError ShowError() const override { return seNone; }
};

// A session with its store and the run of the template over it: each input has its own, so that nothing
// of one run (the stylesheets compiled for its expressions) is kept for the next.
struct TRun
{
    TRun()
    {
        Session.TemplatePath().SetByCall(Folder.path());
        Session.ZelVersion = vers30;
        Session.CommandOutputLimit = OutputLimit;
        Source.Init();
        Source.AddValue(QStringLiteral("<data/>"), QString());
    }
    ~TRun() { Source.Done(); }

    // Walks the template over the store; the document's root element.
    xmlNode *Walk()
    {
        // Both readers of the variable: the content rule, whose expression runs in a generated
        // stylesheet, and an expression that a stylesheet hands the variable to as a string.
        const QString page =
            QStringLiteral("<div xmlns:zel=\"urn:xslt-zel\"><zel:command app=\"/bin/cat\">%1</zel:command>"
                           "<p zel:content=\"$result\"/><q zel:content=\"concat('[', $result, ']')\"/></div>")
                .arg(Input);
        FuzzCheck(Doc.LoadXml(page.toUtf8()));
        Session.ZelPrefix = QStringLiteral("zel");
        Session.MimeType = mimeHtml;
        Session.ErrorLog().Clear();
        TContext root;
        root.Init();
        root.SourceNode = Source.Document().DocumentElement();
        root.HtmlNode = Doc.DocumentElement();
        root.TreeLevel = 1;
        auto shuttle = std::make_unique<TShuttle>();
        shuttle->Doc = &Doc;
        shuttle->Source = &Source;
        shuttle->Include = &Include;
        shuttle->Session = &Session;
        shuttle->Output = &Output;
        TCycle(std::move(shuttle)).Transform(root);
        return Doc.DocumentElement();
    }

    // The messages of the run's errors.
    QStringList Errors()
    {
        QStringList messages;
        for (xmlNode *value : Session.ErrorLog().Report().SelectNodes(QStringLiteral("//@value")))
            messages << QString::fromUtf8(reinterpret_cast<const char *>(value->children->content));
        return messages;
    }

    QTemporaryDir Folder;
    const QString Input = FuzzWorkPath(QStringLiteral("ausgabe"));
    TSession Session;
    TSource Source{Session};
    TInclude Include{Session};
    TWalkOutput Output;
    TXMLDOMDocument Doc;
};

// The text of the document's element of that name.
QString Text(xmlNode *root, const char *name)
{
    for (xmlNode *child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE &&
            xmlStrcmp(child->name, reinterpret_cast<const xmlChar *>(name)) == 0) {
            xmlChar *content = xmlNodeGetContent(child);
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
            xmlFree(content);
            return text;
        }
    FuzzCheck(false);
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    FuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(2 * OutputLimit))
        return 0;
    TRun run;
    FuzzCheck(FuzzInputFile(run.Input, data, size));
    xmlNode *root = run.Walk();
    // Beyond the limit the run keeps at most the limit's bytes, and its one error says how many it dropped.
    const QByteArray written(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList errors = run.Errors();
    qsizetype kept = written.size();
    if (written.size() <= OutputLimit) {
        FuzzCheck(errors.isEmpty());
    } else {
        static const QRegularExpression dropped(QStringLiteral(": (\\d+) Bytes wurden verworfen$"));
        const QRegularExpressionMatch match =
            errors.size() == 1 ? dropped.match(errors.first()) : QRegularExpressionMatch();
        FuzzCheck(match.hasMatch());
        kept -= match.captured(1).toLongLong();
        FuzzCheck(kept >= 0 && kept <= OutputLimit);
    }
    const QString text = XmlCarried(QString::fromLocal8Bit(written.left(kept)));
    FuzzCheck(Text(root, "q") == u'[' + text + u']');
    // An empty value gives the element the run's default text instead.
    if (!text.isEmpty())
        FuzzCheck(Text(root, "p") == text);
    return 0;
}
