/*
 * Gathers included XML into one document that grows with each call of Load. Load chooses between
 * an XML file name, XML text and another file's name; the source is parsed into a scratch
 * document, and AddContent moves its top-level nodes below the root that Document() makes on first
 * use.
 */
#include "templateproc/core/session/Zep.Include.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/xml/XmlUtils.Check.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"

#include <QCoreApplication>

#include <libxml/tree.h>

xmlNode *TInclude::CreateNode(int nodeType, const QString &name)
{
    const QByteArray text = name.toUtf8();
    xmlDoc *doc = Document().Doc();
    // An attribute in libxml2 starts with the same fields as a node, which allows the cast. It
    // belongs to no element yet; the caller has to attach it.
    if (nodeType == XML_ATTRIBUTE_NODE)
        return reinterpret_cast<xmlNode *>(xmlNewDocProp(doc, BAD_CAST text.constData(), nullptr));
    return Document().CreateElement(name, QLatin1String(XhtmlNamespace));
}

TXMLDOMDocument &TInclude::Document()
{
    if (!FDoc) {
        FDoc = CreateDom();
        FDoc->SetDocumentElement(FDoc->CreateElement(QStringLiteral("include"), QLatin1String(ZelNamespace)));
        AddHeaderInstructions(*FDoc, QStringLiteral("zep.include"));
    }
    return *FDoc;
}

std::unique_ptr<TXMLDOMDocument> TInclude::DoLoad(const QString &fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    auto document = CreateDom();
    QString fullName;
    LoadDocFile(QStringLiteral("Einfüge-Datei"), *document, fullName,
                FZelSession.IncludePath().Expand(fileName));
    return document;
}

void TInclude::Load(const QString &value)
{
    const QString name = value.trimmed();
    if (FileTypeOfName(name, ftNone) == ftXml) {
        if (auto document = DoLoad(name))
            AddContent(*document);
        return;
    }
    if (LooksLikeXml(name)) {
        auto document = CreateDom();
        LoadFromText(QStringLiteral("Einfügung"), *document, value.toUtf8());
        AddContent(*document);
        return;
    }
    // The file is read as text first, only to test its format; DoLoad then opens it again and
    // parses it.
    QString fullName;
    if (!LooksLikeXml(LoadTextFile(FZelSession.IncludePath().Expand(name), fullName).trimmed()))
        throw EZelError(QCoreApplication::translate(
                            "Zep.Include", "Das Format der Einfügung \"%1\" kann nicht erkannt werden")
                            .arg(value));
    if (auto document = DoLoad(name))
        AddContent(*document);
}

void TInclude::AddContent(TXMLDOMDocument &document)
{
    xmlNode *root = Document().DocumentElement();
    // Takes the first child each time, so the loop ends only because moving a node removes it from
    // the source.
    while (xmlNode *child = document.DocumentElement()->children)
        MoveNodeTo(child, root);
}
