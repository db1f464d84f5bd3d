/*
 * Gathers pages and media as parts of one MIME message and saves it to a file. Execute fills the
 * message and SaveToFile writes what is in it, so Execute has to come first. The content is HTML
 * handed over as text, a page read from its URL together with the files it refers to, or the media
 * of a provider. In the last case the packer sends a visitor from medium to medium, the target
 * first, and the visitor decides on content type, encoding and whether to read the medium itself
 * or fetch it through the server.
 */
#include "templateproc/output/Zep.MhtPacker.h"

#include "templateproc/core/base/Zep.ContentTypes.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/xml/XmlUtils.Url.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QUrl>

#include <libxml/HTMLparser.h>

namespace {

// Reads from the start wherever the stream stands and then puts the position back, so other users
// of the stream do not notice. The device must be able to seek.
QByteArray WholeStream(QIODevice &stream)
{
    const qint64 at = stream.pos();
    stream.seek(0);
    const QByteArray bytes = stream.readAll();
    stream.seek(at);
    return bytes;
}

// xmlGetProp hands out a copy that the caller must free. A missing attribute gives an empty
// string, which CollectReferences treats like an empty one.
QString Attribute(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
    xmlFree(value);
    return text;
}

bool Named(xmlNode *node, const char *name)
{
    return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// The addresses of the pictures, style sheets and scripts the page refers to, in document order.
void CollectReferences(xmlNode *node, QStringList &references)
{
    // Siblings are walked in this loop and children by recursion, so the depth of the calls
    // follows the nesting of the page and not its length.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        QString reference;
        if (Named(node, "img") || Named(node, "script"))
            reference = Attribute(node, "src");
        else if (Named(node, "link") && Attribute(node, "rel")
                                            .split(QLatin1Char(' '))
                                            .contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
            reference = Attribute(node, "href");
        // Data addresses carry their content in the page itself and need no part. An address used
        // several times is listed once, at its first place.
        if (!reference.isEmpty() && !reference.startsWith(QLatin1String("data:")) &&
            !references.contains(reference))
            references.append(reference);
        CollectReferences(node->children, references);
    }
}

// Uses the forgiving HTML parser, since pages are seldom well-formed, and keeps it from loading
// anything over the network. If no document comes out, the list is empty and the page is packed
// alone. The references are returned as written, not yet resolved.
QStringList References(const QByteArray &html, const QString &url)
{
    const QByteArray base = url.toUtf8();
    htmlDocPtr document =
        htmlReadMemory(html.constData(), int(html.size()), base.constData(), nullptr,
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    QStringList references;
    if (document) {
        CollectReferences(xmlDocGetRootElement(document), references);
        xmlFreeDoc(document);
    }
    return references;
}

// For pages the archive cannot do without: a failed read ends the packing with an exception,
// whereas AddMhtmlBody passes over a picture, style sheet or script it cannot read.
TUrlContent ReadPage(const QString &url)
{
    TUrlContent page = ReadUrl(url);
    if (!page.Ok)
        throw EZelError(
            QCoreApplication::translate("Zep.MhtPacker", "Die Seite \"%1\" kann nicht gelesen werden")
                .arg(url),
            page.Error);
    return page;
}

} // namespace

void AddMhtmlBody(TMimeMessage &message, const QString &url)
{
    const TUrlContent page = ReadPage(url);
    // The page goes in ahead of the files it refers to, under the full URL against which their
    // addresses are resolved.
    message.AddPart(QStringLiteral("text/html"), url, page.Data);
    const QUrl base(url);
    for (const QString &reference : References(page.Data, url)) {
        const QUrl resolved = base.resolved(QUrl(reference));
        // Only what the page's own server has: a page must not make the packer read local files.
        if (resolved.scheme() != base.scheme() || resolved.authority() != base.authority())
            continue;
        const TUrlContent content = ReadUrl(resolved.toString());
        if (content.Ok)
            message.AddPart(WebContentType(resolved.path()), resolved.toString(), content.Data);
    }
}

// The message exists from the start, so visitors and Execute can add parts to it without checking
// for one.
TMhtPacker::TMhtPacker() : FMessage(std::make_shared<TMimeMessage>())
{}

TMhtPacker::~TMhtPacker() = default;

void TMhtPacker::SaveToFile(const QString &fileName) const
{
    FMessage->SaveToFile(fileName);
}

// Nothing is looked up here: the text becomes the only part this call adds, with no address, and
// files it refers to are not collected.
void TMhtPackerHtml::Execute()
{
    FMessage->AddPart(QStringLiteral("text/html"), QString(), FHtml.toUtf8());
}

// The address is fixed on construction by plain joining, so any slash needed between the two must
// be in one of them.
TMhtPackerUrl::TMhtPackerUrl(const ISessionServer &server, const TMedium &target)
    : FUrl(server.URL() + target.Name())
{}

void TMhtPackerUrl::Execute()
{
    AddMhtmlBody(*FMessage, FUrl);
}

// Shares ownership of the provider but only refers to the target, which must still exist when
// Execute runs. The visitor is not set here; the derived constructors do that, and Execute cannot
// run without it.
TMhtPackerVis::TMhtPackerVis(std::shared_ptr<TProvider> provider, TMedium &target)
    : FProvider(std::move(provider)), FTarget(target)
{}

TMhtPackerVis::~TMhtPackerVis() = default;

// The media are visited outside the provider's lock: the server visitor reads them through the local
// server, whose threads take that lock. Only the run's thread, this one, removes media.
void TMhtPackerVis::Execute()
{
    // The target goes to the front and is skipped in the list below, so it is visited once. Its
    // place matters to TMhtVisitorSrv, which treats the first HTML medium it meets differently.
    std::vector<TMedium *> media{&FTarget};
    {
        TProviderLock lock(*FProvider);
        for (const std::unique_ptr<TMedium> &medium : FProvider->GetMediaList())
            if (medium.get() != &FTarget)
                media.push_back(medium.get());
    }
    // The visitor's After comes once, when all media have been visited; an exception from a visit
    // skips it along with the remaining media.
    for (TMedium *medium : media)
        medium->Accept(*FVisitor);
    FVisitor->After();
}

TMhtPackerPro::TMhtPackerPro(std::shared_ptr<TProvider> provider, TMedium &target)
    : TMhtPackerVis(std::move(provider), target)
{
    // Created in the body, when the base class with its message is already complete.
    FVisitor = std::make_unique<TMhtVisitorPro>(*this);
}

TMhtPackerSrv::TMhtPackerSrv(std::shared_ptr<TProvider> provider, const ISessionServer &server,
                             TMedium &target)
    : TMhtPackerVis(std::move(provider), target)
{
    FVisitor = std::make_unique<TMhtVisitorSrv>(*this, server.URL());
}

// Passes the visitor on to the medium inside, so that the inner medium's kind and name decide how
// it is packed.
void TMhtVisitor::Visit(TFileMedium &medium)
{
    medium.GetMedium().Accept(*this);
}

// A medium's type comes from its name where that tells it (pictures stay pictures in the archive);
// otherwise the kind of medium decides.
void TMhtVisitorPro::AddPart(const TMedium &medium, const QString &defaultType, TMimeEncoding encoding,
                             const QByteArray &content)
{
    const QString type = WebContentType(medium.Name());
    FPacker.Message()->AddPart(type.isEmpty() ? defaultType : type, medium.Name(), content, encoding);
}

// Base64 because the bytes may be anything; text/plain applies only when the name tells no type.
void TMhtVisitorPro::Visit(TBinMedium &medium)
{
    AddPart(medium, QStringLiteral("text/plain"), meBase64, medium.Binary());
}

// A text medium of a type that is no text (a PDF) keeps its bytes.
void TMhtVisitorPro::Visit(TTxtMedium &medium)
{
    const QString type = WebContentType(medium.Name());
    // An unknown type counts as text. So a name that gives application/pdf goes in as raw bytes in
    // Base64, while one that gives text/css or nothing is written as UTF-8.
    if (!type.isEmpty() && !type.startsWith(QLatin1String("text/")))
        AddPart(medium, type, meBase64, WholeStream(*medium.AsStream()));
    else
        AddPart(medium, QStringLiteral("text/plain"), me8Bit, medium.AsString().toUtf8());
}

// Does not go through AddPart of this class, so the part is text/html whatever the medium's name
// suggests.
void TMhtVisitorPro::Visit(THtmlMedium &medium)
{
    FPacker.Message()->AddPart(QStringLiteral("text/html"), medium.Name(), medium.AsString().toUtf8(),
                               me8Bit);
}

// The first HTML medium is packed with the files it refers to, later ones as the bare page.
// FInBody is set only after the first has gone in, so a failed read leaves it unset.
void TMhtVisitorSrv::Visit(THtmlMedium &medium)
{
    const QString url = FUrl + medium.Name();
    if (!FInBody) {
        AddMhtmlBody(*FPacker.Message(), url);
        FInBody = true;
        return;
    }
    // Read through the server like the first page, but filed under the medium's name instead of
    // the full URL.
    FPacker.Message()->AddPart(QStringLiteral("text/html"), medium.Name(), ReadPage(url).Data);
}
