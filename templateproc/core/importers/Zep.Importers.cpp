/*
 * Chooses the importer for a source and returns it ready for the store. ForValue sorts by the type
 * of the variant and passes strings to ForText, which looks at prefixes first, then at the
 * content, and last at the file type, where ForFile takes over. The first match wins, so the order
 * of the tests is part of the behaviour. A null result means that there is nothing to import,
 * while a value of unknown type still gets a TElse.
 */
#include "templateproc/core/importers/Zep.Importers.h"

#include "foundation/base/VariantKinds.h"
#include "templateproc/core/importers/Zep.Import.Catalog.h"
#include "templateproc/core/importers/Zep.Import.Database.h"
#include "templateproc/core/importers/Zep.Import.Docs.h"
#include "templateproc/core/importers/Zep.Import.Markdown.h"
#include "templateproc/core/importers/Zep.Import.OneNote.h"
#include "templateproc/core/importers/Zep.Import.Resources.h"
#include "templateproc/core/importers/Zep.Import.System.h"
#include "templateproc/core/importers/Zep.Import.Values.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/XmlUtils.Check.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <QSqlDatabase>

#include <libxml/tree.h>

namespace {

// Cuts the prefix, in any case of letters, and tells whether it was there. Without a match the
// text is unchanged, which lets ForText try one prefix after another on the same string. Blanks
// behind the prefix stay: "Text= a.txt" leaves " a.txt".
bool CutPrefix(QString &text, const char *prefix)
{
    const QLatin1String start(prefix);
    if (!text.startsWith(start, Qt::CaseInsensitive))
        return false;
    text.remove(0, start.size());
    return true;
}

class TImporters : public IImporters
{
public:
    std::unique_ptr<TImport> ForValue(TStore &store, const QVariant &value) const override;
    std::unique_ptr<TImport> ForText(TStore &store, const QString &value) const override;
    std::unique_ptr<TImport> ForFile(TStore &store, const QString &fileName,
                                     TSrcFileType type) const override;
    std::unique_ptr<TImport> ForXmlText(TStore &store, const QString &xml) const override;
};

std::unique_ptr<TImport> TImporters::ForValue(TStore &store, const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    if (IsScalar(value))
        return std::make_unique<TVariant>(store, value);
    switch (value.typeId()) {
    case QMetaType::QString:
        return ForText(store, value.toString());
    case QMetaType::QVariantList:
        return std::make_unique<TArray>(store, value.toList());
    // TArray takes a QVariantList, so the strings are repacked as single cells in the same order.
    case QMetaType::QStringList: {
        QVariantList cells;
        for (const QString &text : value.toStringList())
            cells << text;
        return std::make_unique<TArray>(store, cells);
    }
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<QSqlDatabase>())
        return std::make_unique<TConnect>(store, value.value<QSqlDatabase>());
    // The pointer inside is tested as well as the type, since TAdd dereferences it without a
    // check. A variant holding a null pointer does not match and goes on to the later tests.
    if (value.canConvert<IAddSource *>() && value.value<IAddSource *>())
        return std::make_unique<TAdd>(store, value.value<IAddSource *>());
    if (value.canConvert<TDocumentRef>() && value.value<TDocumentRef>())
        return std::make_unique<TXML>(store, value.value<TDocumentRef>());
    if (value.canConvert<TNodeListRef>() && value.value<TNodeListRef>()) {
        const TNodeListRef list = value.value<TNodeListRef>();
        // Only the pointers are collected, in list order. The nodes stay with their document,
        // which must live until the importer has built its element.
        std::vector<xmlNode *> nodes;
        for (int i = 0; i < list->length(); ++i)
            nodes.push_back(list->item(i));
        return std::make_unique<TNodes>(store, std::move(nodes));
    }
    if (value.canConvert<xmlNode *>() && value.value<xmlNode *>()) {
        xmlNode *node = value.value<xmlNode *>();
        // Elements are the only nodes taken further; attributes, text and other nodes are imported
        // by their text content.
        if (node->type != XML_ELEMENT_NODE)
            return std::make_unique<TNode>(store, node);
        // Both namespace and name must fit for a source element of a template, whose children are
        // the source instead of the element itself. The same name in another namespace is an
        // ordinary element. This test has to precede TElement, which takes every element left.
        if (node->ns && xmlStrEqual(node->ns->href, BAD_CAST TZelBase::ZelNamespace) &&
            NodeName(node) == store.ZelSession().RuleNodeName(ruleSource))
            return std::make_unique<TTemplate>(store, node);
        return std::make_unique<TElement>(store, node);
    }
    return std::make_unique<TElse>(store);
}

std::unique_ptr<TImport> TImporters::ForText(TStore &store, const QString &value) const
{
    // Blanks around the source are dropped, also for text that ends up as plain text; only a
    // quoted text can keep them. Blanks alone import nothing.
    QString text = value.trimmed();
    if (text.isEmpty())
        return nullptr;
    // These two tell MakeImport whether the rest of the string is the content itself or the name
    // of a file: "Json.Text=" passes JSON, "Json=" the name of a JSON file.
    const auto fromText = &TImport::CreateFromText;
    const auto fromFile = &TImport::CreateFromFile;
    // A leading quote switches off all recognition: 'Reg=x' imports the text Reg=x. The closing
    // quote is optional and just one is removed; quotes inside are kept. Being tested first is
    // what makes this work for every prefix below.
    if (text.startsWith(QLatin1Char('\''))) {
        text.remove(0, 1);
        if (text.endsWith(QLatin1Char('\'')))
            text.chop(1);
        return MakeImport<TText>(store, fromText, text);
    }
    if (CutPrefix(text, "DSN="))
        return MakeImport<TConnect>(store, fromText, text, stNull, true);
    // Here the start is only tested and not cut, because "Provider=" and "SELECT " belong to the
    // text the importer reads.
    if (text.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive))
        return MakeImport<TConnect>(store, fromText, text);
    if (text.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive))
        return MakeImport<TDataSet>(store, fromText, text);
    if (text.startsWith(QLatin1String("{\\rtf1")))
        return MakeImport<TRichtext>(store, fromText, text);
    if (CutPrefix(text, "Text="))
        return MakeImport<TText>(store, fromFile, text);
    // The equals sign is part of each prefix, so "Bin=" does not match "Bin.hex=", and the second
    // cut runs only if the first found nothing.
    if (CutPrefix(text, "Bin=") || CutPrefix(text, "Bin.hex="))
        return MakeImport<TBinary>(store, fromFile, text);
    if (CutPrefix(text, "Bin.base64="))
        return MakeImport<TBase64>(store, fromFile, text);
    if (CutPrefix(text, "Medium="))
        return MakeImport<TMedia>(store, fromFile, text);
    if (CutPrefix(text, "Reg="))
        return MakeImport<TReg>(store, fromText, text);
    if (CutPrefix(text, "Dir="))
        return MakeImport<TDir>(store, fromFile, text);
    if (CutPrefix(text, "OneNote="))
        return MakeImport<TOneNotePage>(store, fromText, text);
    if (CutPrefix(text, "OneNoteCat="))
        return MakeImport<TOneNoteCatalog>(store, fromText, text);
    if (CutPrefix(text, "Res="))
        return MakeImport<TRes>(store, fromFile, text);
    if (CutPrefix(text, "Markdown="))
        return MakeImport<TMarkdn>(store, fromFile, text);
    if (CutPrefix(text, "MD.Macros="))
        return MakeImport<TMdMacros>(store, fromText, text);
    if (CutPrefix(text, "MD.Options="))
        return MakeImport<TMdOptions>(store, fromText, text);
    if (CutPrefix(text, "Catalog="))
        return MakeImport<TInventory>(store, fromText, text);
    if (CutPrefix(text, "Namespace="))
        return MakeImport<TNsList>(store, fromText, text);
    if (CutPrefix(text, "Json="))
        return MakeImport<TJSON>(store, fromFile, text);
    if (CutPrefix(text, "Json.Text="))
        return MakeImport<TJSON>(store, fromText, text);
    // Whatever follows is ignored; the result is the same as for an empty source.
    if (CutPrefix(text, "Null="))
        return nullptr;
    // Content is judged before the file type, so a text recognised as XML or INI is not taken for
    // a file name because of its ending.
    if (LooksLikeXml(text))
        return MakeImport<TXML>(store, fromText, text);
    // The bracket may close at once: "[]" has it at index 1 and counts as INI. "[abc" has none and
    // goes on to the file tests.
    if (text.startsWith(QLatin1Char('[')) && text.indexOf(QLatin1Char(']')) >= 1)
        return MakeImport<TINI>(store, fromText, text);
    // With a known file type "File=a.json" and "a.json" take the same way. The flag matters only
    // when the type is unknown: the marked name is still read as a file, the bare one becomes
    // text.
    const bool isFile = CutPrefix(text, "File=");
    TSrcFileType type = stNull;
    // A bare dot at the end ("Hello world.") names no file type: such a text stays text.
    if (SrcFileTypeOf(text, type) && type != stNull)
        return ForFile(store, text, type);
    if (isFile) {
        // The path is expanded just for this look into the file. The importer receives the name as
        // written; TText, for one, expands it itself when loading.
        if (IsXmlFile(store.ZelSession().SourcePath().Expand(text)))
            return MakeImport<TXML>(store, fromFile, text);
        return MakeImport<TText>(store, fromFile, text);
    }
    return MakeImport<TText>(store, fromText, text);
}

std::unique_ptr<TImport> TImporters::ForFile(TStore &store, const QString &fileName, TSrcFileType type) const
{
    const auto fromFile = &TImport::CreateFromFile;
    // Types of databases and tables share TConnect, which gets the type along to tell them apart.
    // ForText does not call with stNull, so that case serves direct callers.
    switch (type) {
    case stTxtFile:
        return MakeImport<TText>(store, fromFile, fileName);
    case stXmlFile:
        return MakeImport<TXML>(store, fromFile, fileName);
    case stHtmFile:
        return MakeImport<THTML>(store, fromFile, fileName);
    case stIniFile:
        return MakeImport<TINI>(store, fromFile, fileName);
    case stRtfFile:
        return MakeImport<TRichtext>(store, fromFile, fileName);
    case stBinFile:
        return MakeImport<TBinary>(store, fromFile, fileName);
    case stJsonFile:
        return MakeImport<TJSON>(store, fromFile, fileName);
    case stMdFile:
        return MakeImport<TMarkdn>(store, fromFile, fileName);
    case stSqlFile:
        return MakeImport<TDataSet>(store, fromFile, fileName);
    case stMdbFile:
    case stCsvFile:
    case stXlsFile:
    case stUdlFile:
    case stDsnFile:
        return MakeImport<TConnect>(store, fromFile, fileName, type);
    case stNull:
        return nullptr;
    default:
        // No return follows, so UnsupportedSource must not come back to this function.
        UnsupportedSource(fileName);
    }
}

std::unique_ptr<TImport> TImporters::ForXmlText(TStore &store, const QString &xml) const
{
    // The caller has already decided that this is XML: there is no trimming, prefix test or look
    // at the content as in ForText.
    return MakeImport<TXML>(store, &TImport::CreateFromText, xml);
}

} // namespace

const IImporters &BuiltinImporters()
{
    // Created on the first call, which C++ guards against concurrent initialisation; the reference
    // stays valid until the process ends.
    static const TImporters importers;
    return importers;
}
