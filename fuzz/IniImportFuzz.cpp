// INI files reach the template processor from any folder a template names. Any bytes imported as an
// INI file, deep and shallow, must end in sections or the importer's own error, never in a crash, a
// leak or undefined behaviour; both imports list the same sections in the same order. A text that the
// source dispatch takes for INI is imported from the text the same way.
#include "foundation/base/Exceptions.h"
#include "fuzz/FuzzInputFile.h"
#include "templateproc/core/importers/Zep.Importers.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Store.h"

#include <QDir>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const QTemporaryDir &WorkFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// The names of the section elements of an import, in order.
QStringList Sections(const xmlNode *import)
{
    QStringList names;
    for (const xmlNode *child = import->children; child; child = child->next) {
        Check(child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "section"));
        xmlChar *name = xmlGetProp(child, BAD_CAST "name");
        names << QString::fromUtf8(reinterpret_cast<const char *>(name));
        xmlFree(name);
    }
    return names;
}

// The imports of the store, after its system element.
std::vector<const xmlNode *> Imports(TStore &store)
{
    std::vector<const xmlNode *> imports;
    for (const xmlNode *child = store.Document().DocumentElement()->children; child; child = child->next)
        if (child != store.SysNode())
            imports.push_back(child);
    return imports;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QDir(WorkFolder().path()).filePath(QStringLiteral("input.ini"));
    if (!FuzzInputFile(path, data, size))
        return 0;
    TSession session;
    session.TemplatePath().SetByCall(WorkFolder().path());
    TStore store(session, BuiltinImporters());
    store.Init();
    try {
        store.AddFile(QStringLiteral("input.ini"), stIniFile);
        TAddSource shallow;
        shallow.Value = QStringLiteral("input.ini");
        store.AddIntValue(shallow);
        const std::vector<const xmlNode *> imports = Imports(store);
        Check(imports.size() == 2 && Sections(imports[0]) == Sections(imports[1]));
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
        const std::unique_ptr<TImport> import = store.CreateTextImport(text);
        if (import && import->ClassName() == QLatin1String("INI"))
            store.AddValue(text, QString());
    } catch (const Exception &) {
    }
    store.Done();
    return 0;
}
