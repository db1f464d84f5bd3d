/*
 * Finds the program id, template and plug-in of a file, from its processing instructions and from
 * the registry. ReadProcInstr fills a TProcInstr through the handler, and the resulting program id
 * can serve as the key for ReadProgIdInfo. The registry functions each open their own TRegistry
 * through OpenAppKey and keep no state between calls.
 */
#include "templateproc/core/xml/Zep.Register.h"

#include "foundation/registry/Registry.h"
#include "templateproc/core/base/Zep.FileTypes.h"

namespace {

const QString AppKey = QStringLiteral("Software\\Wendrasoll\\ZelApp\\");

// The value of a pseudo-attribute: up to the closing quote (a doubled quote stands for one) or the
// whole rest.
QString PseudoValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('"')))
        return text;
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('"')) {
            value += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
            value += QLatin1Char('"');
            // Skips the second quote of the pair, which would otherwise be taken for the closing
            // one: "a""b" gives a"b.
            ++i;
        } else {
            break;
        }
    }
    return value;
}

// Opens the key below the registration area read-only; false when it does not exist.
bool OpenAppKey(TRegistry &registry, const QString &key)
{
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    return registry.KeyExists(AppKey + key) && registry.OpenKey(AppKey + key, false);
}

} // namespace

bool TProcInstrHandler::ProcessingInstruction(const QString &target, const QString &data)
{
    if (target == QLatin1String("zel-app")) {
        const std::pair<const char *, QString *> attributes[] = {{"progid=", &Instructions.ProgId},
                                                                 {"template=", &Instructions.Template},
                                                                 {"plugin=", &Instructions.Plugin}};
        // The name must stand at the very start of the data. From progid="x" template="y" only
        // ProgId is set, to x; a further instruction can set Template, and one that names the same
        // field again overwrites it.
        for (const auto &[name, field] : attributes)
            if (data.startsWith(QLatin1String(name))) {
                *field = PseudoValue(data.mid(qsizetype(qstrlen(name))));
                break;
            }
    } else {
        Instructions.IsMsoApp = target == QLatin1String("mso-application");
    }
    return Instructions.IsMsoApp;
}

void ReadProcInstr(const QString &fileName, TProcInstr &info)
{
    TProcInstrHandler handler;
    const bool isXml = ScanProcInstructions(fileName, handler);
    info = handler.Instructions;
    // Must follow the assignment above, which replaces the whole structure.
    info.IsXml = isXml;
    // A plug-in alone does not prevent this fallback.
    if (info.ProgId.isEmpty() && info.Template.isEmpty())
        info.ProgId = FileExtension(fileName);
}

bool ReadProgIdInfo(const QString &progId, TProgInfo &info)
{
    TRegistry registry(KEY_READ);
    if (!OpenAppKey(registry, QStringLiteral("ProgId\\") + progId))
        return false;
    info.Template = registry.GetString(QStringLiteral("Template"), QString());
    // A missing or unknown type still counts as success, with stNull as the document type; only a
    // missing key returns false, and then info stays untouched.
    if (!SrcFileTypeOf(registry.GetString(QStringLiteral("Type"), QString()), info.DocType))
        info.DocType = stNull;
    info.Plugin = registry.GetString(QStringLiteral("Plugin"), QString());
    return true;
}

QString GetTemplateFile(const QString &name)
{
    TRegistry registry(KEY_READ);
    // The name is returned only when the key cannot be opened; an existing key with an empty
    // default value gives an empty text.
    if (!OpenAppKey(registry, QStringLiteral("Template\\") + name))
        return name;
    return registry.GetString(QString(), QString());
}

bool GetPluginFile(const QString &name, QString &value)
{
    TRegistry registry(KEY_READ);
    // Cleared first, so that value is empty whenever the result is false.
    value.clear();
    if (!OpenAppKey(registry, QStringLiteral("Plugin\\") + name))
        return false;
    value = registry.GetString(QString(), QString());
    return !value.isEmpty();
}
