/*
 * Lists the resources of a program module as XML entries, without their contents. LoadData makes
 * sure the module's resource folder is present, loading a shared library if needed; Build then
 * reads that folder, groups the files by type and writes either the full list by type or a short
 * one of pages and templates.
 */
#include "templateproc/core/importers/Zep.Import.Resources.h"

#include "foundation/base/PathUtils.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

#include <map>

namespace {

const QString HtmlType = QStringLiteral("23");
const QString DataType = QStringLiteral("10");
const QString TemplateType = QStringLiteral("2110");

xmlNode *AddElement(xmlNode *parent, const char *name)
{
    xmlNode *element = xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr);
    xmlAddChild(parent, element);
    return element;
}

void SetAttr(xmlNode *element, const char *name, const QString &value)
{
    xmlSetProp(element, BAD_CAST name, BAD_CAST value.toUtf8().constData());
}

// The whole name must be an unsigned number: "101" passes, "101.html" does not and is listed as a
// named resource.
bool IsNumber(const QString &text)
{
    bool ok = false;
    text.toUInt(&ok);
    return ok;
}

void AddEntry(xmlNode *parent, const QFileInfo &resource)
{
    xmlNode *entry = AddElement(parent, "entry");
    const QString file = resource.fileName();
    if (IsNumber(file)) {
        SetAttr(entry, "name", file);
        return;
    }
    const QString extension = FileExtension(file);
    SetAttr(entry, "name", file.left(file.size() - extension.size()).toLower());
    SetAttr(entry, "ext", extension.toLower());
}

// The resources of the module folder by type, each type's in name order.
std::map<QString, QFileInfoList> ResourcesByType(const QString &folder)
{
    std::map<QString, QFileInfoList> types;
    const QDir root(folder);
    for (const QFileInfo &item :
         root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (item.isDir()) {
            // A subfolder's name is itself the type, and only the files directly in it are taken;
            // deeper folders are not entered.
            types[item.fileName()] = QDir(item.filePath()).entryInfoList(QDir::Files, QDir::Name);
        } else {
            const TFileType kind = FileTypeOfName(item.fileName(), ftNone);
            types[kind == ftHtml ? HtmlType : DataType].append(item);
        }
    }
    return types;
}

} // namespace

void TRes::LoadData()
{
    FFilePath = FFileName;
    FFolder = QStringLiteral(":/") + ExtractBareFileName(FFileName);
    // Resources already present in the process need no library, so FModule stays empty and
    // FFilePath keeps the name as given.
    if (QFileInfo(FFolder).isDir())
        return;
    const auto load = [this](const QString &fileName) {
        FModule = std::make_unique<QLibrary>(fileName);
        return FModule->load();
    };
    // The name is tried as given, then expanded against the source folder. FFilePath is set to the
    // candidate being tried, so it ends as the path that loaded, or as the one named in the error.
    if (!load(FFilePath)) {
        FFilePath = ExpandSource(FFileName);
        if (!load(FFilePath)) {
            FModule.reset();
            throw EImportError(
                QCoreApplication::translate("Zep.Import.Resources", "Datei \"%1\" nicht gefunden")
                    .arg(FFilePath));
        }
    }
}

xmlNode *TRes::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    SetAttr(element, "path", FFilePath);
    const std::map<QString, QFileInfoList> types = ResourcesByType(FFolder);
    if (FDeep || !FSelect.isEmpty()) {
        // The map orders types as text, not as numbers: "10" comes before "2110", and that before
        // "23".
        for (const auto &[type, resources] : types) {
            xmlNode *typeElement = AddElement(element, "type");
            SetAttr(typeElement, "name", type);
            for (const QFileInfo &resource : resources)
                AddEntry(typeElement, resource);
        }
        return element;
    }
    // The short list has a fixed order, HTML pages before templates, unlike the map's order. A
    // type the module lacks adds nothing, and the entries carry no mark of their type.
    for (const QString &type : {HtmlType, TemplateType}) {
        const auto found = types.find(type);
        if (found != types.end())
            for (const QFileInfo &resource : found->second)
                AddEntry(element, resource);
    }
    return element;
}
