/*
 * Puts media and nested templates behind an element and writes the resulting link into one of its
 * attributes. One rule builds a medium from its value, hands it to the session's provider and has
 * the output save it; the other runs a child processor with its own session and takes results back
 * from it. Both finish through SetLink, so the link is written after the medium or the child has
 * settled what it is. The provider is shared and is locked while a medium is added and saved.
 */
#include "templateproc/rules/Zep.Rules.Link.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/store/Zep.Variables.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Hex.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/rules/Zep.HtmlElements.h"
#include "templateproc/rules/Zep.Nested.h"
#include "templateproc/rules/Zep.Output.Intf.h"
#include "templateproc/rules/Zep.Rules.Names.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

// Whether the text names a file of the media folder; a text that cannot be a file name names none.
bool IsMediaFile(TSession &session, const QString &text)
{
    constexpr int MaxPath = 255;
    if (text.isEmpty() || text.size() > MaxPath)
        return false;
    try {
        return QFileInfo(session.MediaPath().Expand(text)).isFile();
    } catch (...) {
        return false;
    }
}

// Picks the kind for a value without a type parameter from what the element refers to. For images
// and sounds this is mtBin, so CreateMedium reads the value as hex text.
TMediaType KindOfReference(const xmlNode *element)
{
    switch (THtmlElements::DecodeRefType(element)) {
    case rtHtml:
        return mtHtml;
    case rtImg:
    case rtSnd:
        return mtBin;
    default:
        return mtText;
    }
}

// The kind decides how the value is read: as text, as XML, as hex or Base64 bytes, or as a file
// path. Base64 "QUI=" becomes the two bytes "AB". HTML must be well-formed XML, otherwise the
// parser's reason is thrown. A link ignores the value and takes linkPath.
std::unique_ptr<TMedium> CreateMedium(TMediaType kind, const QString &name, const QString &value,
                                      const QString &linkPath)
{
    switch (kind) {
    case mtText:
        return std::make_unique<TTxtMedium>(name, value);
    case mtHtml: {
        auto document = std::make_shared<TXMLDOMDocument>();
        if (!document->LoadXml(value.toUtf8()))
            throw ERuleError(document->ParseError().Reason);
        return std::make_unique<THtmlMedium>(name, std::move(document), teUtf8);
    }
    case mtBin:
        return std::make_unique<TBinMedium>(name, HexTextToBytes(value));
    case mtBase64:
        return std::make_unique<TBinMedium>(name, QByteArray::fromBase64(value.toLatin1()));
    case mtFile:
        return std::make_unique<TFileMedium>(name, value);
    case mtLink:
        return std::make_unique<TLinkMedium>(name, linkPath);
    }
    return nullptr;
}

} // namespace

// The link parameter names the attribute; without it the element's usual reference attribute is
// used. The text "none" and an element without such an attribute leave the element unchanged.
void TLinkRule::SetLink(TContext &context, const QString &text)
{
    QString link = Param(context, parLink)->AsText();
    if (link == QLatin1String("none") || !context.HtmlNode)
        return;
    if (link.isEmpty())
        link = THtmlElements::EncodeRefName(context.HtmlNode);
    if (link.isEmpty())
        return;
    xmlNode *attribute = ForceAttribute(link, context.HtmlNode);
    // Writing with the namespace and name of the attribute ForceAttribute returned reaches that
    // same attribute, whether the link name has a prefix or not.
    xmlSetNsProp(context.HtmlNode, attribute->ns, attribute->name,
                 reinterpret_cast<const xmlChar *>(text.toUtf8().constData()));
}

void TRuleProvide::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    SetDirectory(context, parInput, session.MediaPath());
    SetDirectory(context, parOutput, session.ProviderPath());
    QString value = MainValue(context)->AsValue();
    QString name = Param(context, parName)->AsText();
    QString target = Param(context, parTarget)->AsText();
    const QString type = Param(context, parType)->AsText();
    LogValues(name, value);
    // With neither value nor name there is nothing to provide. SetLink is not reached, so its
    // parameter is touched here.
    if (value.isEmpty() && name.isEmpty()) {
        Params().Touch({parLink});
        return;
    }
    // An explicit type wins, then an existing file in the media folder, then the kind of the
    // element. The name is tried as a file only if the value is empty.
    TMediaType kind = mtText;
    if (HasParam(parType))
        kind = TMediaTypeStrings::Decode(type);
    else if (IsMediaFile(session, value.isEmpty() ? name : value))
        kind = mtFile;
    else
        kind = KindOfReference(context.HtmlNode);
    if (target.isEmpty())
        target = name;
    // Files and links fill their gaps from each other. The value "img/logo.png" alone gives
    // "logo.png" as target and name; the name "logo.png" alone also becomes target and value.
    if (kind == mtFile || kind == mtLink) {
        if (target.isEmpty())
            target = QFileInfo(value).fileName();
        if (name.isEmpty())
            name = target;
        if (value.isEmpty())
            value = name;
    }
    // Expanded only after the defaults are filled, so the full path does not get into the name.
    if (kind == mtFile)
        value = session.MediaPath().Expand(value);
    const std::shared_ptr<TProvider> provider = session.Provider();
    TMedium *held = nullptr;
    {
        // The lock covers adding and saving, and is released at the end of this block before the
        // link is written.
        TProviderLock lock(*provider);
        if (name.isEmpty()) {
            const QString message = Tr("Das Medium darf hier nicht unbenannt sein");
            // The encoded value is left out of the message for Base64; other kinds pass theirs
            // along.
            if (kind == mtBase64)
                throw ERuleError(message);
            throw ERuleError(message, value);
        }
        const QString linkPath =
            kind == mtLink ? QFileInfo(session.Template).fileName() + QLatin1Char('/') + GetNodePath(Node())
                           : QString();
        std::unique_ptr<TMedium> medium = CreateMedium(kind, name, value, linkPath);
        // AddVar has to set held whether it takes the medium or not, because the link below is
        // made from held. Saving is limited to a medium that was taken, is not stored yet and is
        // no link.
        const bool took = provider->AddVar(std::move(medium), held);
        if (took && held->Stored().isEmpty() && kind != mtLink && Shuttle().Output)
            Shuttle().Output->SaveMedium(*held, target);
    }
    SetLink(context, Shuttle().Output ? Shuttle().Output->GetLink(held) : held->Name());
}

// Runs the template as a child session: inherited settings go in, then the paths, then the
// template and its sources, and after the run the results come back. The level check stands before
// all of this, so a template that calls itself stops before another child is made.
void TRuleTransform::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    if (session.Level >= session.MaxLevel)
        throw ERuleError(Tr("Maximale Aufruftiefe für Transformation erreicht"));
    const QString templateFile = session.TemplatePath().Expand(MainValue(context)->AsPath());
    QString target = Param(context, parTarget)->AsPath();
    const TInhTypes inheritance = TInhTypeStrings::DecodeSet(Param(context, parInheritence)->AsText());
    const bool skip = HasParam(parSkip) && Param(context, parSkip)->AsBool();
    LogValue(templateFile);
    // A skipped transformation still writes the target as link, without a check that it exists.
    // NoSkip in the session overrides the parameter.
    if (skip && !session.NoSkip) {
        Params().Touch({parInclude, parSource, parInput, parOutput});
        session.HasBreaks = true;
        SetLink(context, target);
        return;
    }
    const TZepFactory &factory = ZepFactory();
    if (!factory)
        throw ERuleError(Tr("Für die Transformation ist kein Prozessor eingerichtet"));
    const std::unique_ptr<INestedZep> nested = factory();
    TSession &child = nested->Session();
    session.AssignTo(child, inheritance);
    nested->SetCreateFiles(Shuttle().Output ? Shuttle().Output->CreateFilesMode() : cfAuto);
    nested->SetTarget(target);
    nested->SetInput(Param(context, parInput)->AsPath());
    nested->SetOutput(Param(context, parOutput)->AsPath());
    nested->SetInclude(Param(context, parInclude)->AsFile());
    // The version is handed over whatever the inheritance says, and before the template is loaded.
    child.ZelVersion = session.ZelVersion;
    nested->LoadTemplate(templateFile);
    AddSources(context, nested.get());
    ProgressTick();
    bool executed = false;
    bool failed = false;
    try {
        executed = nested->Execute();
    } catch (const EZelAbort &) {
        throw;
    } catch (const ETotalErr &) {
        Shuttle().HandleException(context);
        failed = true;
    } catch (...) {
        Shuttle().HandleException(context);
        failed = true;
        Cancel();
    }
    // Called in each case that gets here; the last argument is false only when Execute returned
    // false without an exception.
    session.AssignFrom(child, inheritance, executed || failed);
    if (std::unique_ptr<TMedium> site = nested->TakeSite()) {
        // The link has to be taken before the medium is moved to the provider. Without a provider
        // the medium ends with this block, but a link that is not empty still replaces the target.
        const QString link = Shuttle().Output ? Shuttle().Output->GetLink(site.get()) : site->Name();
        if (!link.isEmpty())
            target = link;
        if (session.HasProvider())
            session.Provider()->Add(std::move(site));
    }
    // A child that neither ran nor failed sets no variables. After a failure "success" is "false",
    // and "result" is set only if the child returned something that is not empty.
    if (executed || failed) {
        TVariables &variables = Shuttle().Source->Variables();
        variables.Apply(QStringLiteral("title"), child.Title, context.Level());
        variables.Apply(QStringLiteral("success"), failed ? QStringLiteral("false") : QStringLiteral("true"),
                        context.Level());
        if (!child.Return.isNull() && !child.Return.toString().isEmpty())
            variables.Apply(QStringLiteral("result"), child.Return, context.Level());
    }
    // Comes last because the target may have been replaced by the link of the child's medium.
    SetLink(context, target);
}
