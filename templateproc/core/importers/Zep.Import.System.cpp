/*
 * Turns state of the running system into XML: registry keys with their values, folder listings,
 * and the namespaces declared in the store. The load step only splits the source text into root
 * and path or folder and pattern; reading happens in Build. Registry and folder listings descend
 * into lower levels only when the import is deep or has a selection, since a selection may ask for
 * nodes further down.
 */
#include "templateproc/core/importers/Zep.Import.System.h"

#include "foundation/registry/Registry.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/RegFile.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

namespace {

xmlNode *AddElement(xmlNode *parent, const char *name, const QString &text = QString())
{
    xmlNode *element = xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr);
    xmlAddChild(parent, element);
    // The text is added as a node of its own because the content argument of xmlNewDocNode is
    // parsed for entity references, so a bare ampersand would not survive there. Empty text leaves
    // the element without a child.
    if (!text.isEmpty())
        xmlAddChild(element, xmlNewDocText(parent->doc, BAD_CAST XmlUtf8(text).constData()));
    return element;
}

void SetAttr(xmlNode *element, const char *name, const QString &value)
{
    xmlSetProp(element, BAD_CAST name, BAD_CAST XmlUtf8(value).constData());
}

// The data of a value as text: strings as they are, numbers in decimal, other data as hex digits.
QString RegValueText(TRegistry &registry, const QString &name)
{
    TRegDataInfoEx info;
    registry.GetDataInfoEx(name, info);
    // The type decides which read call is used. Types not named here fall to the default, where
    // bytes 0A FF become "0AFF".
    switch (info.RegData) {
    case rdStringEx:
    case rdExpandStringEx:
        return registry.GetString(name, QString());
    case rdIntegerEx:
        return QString::number(registry.GetInteger(name, 0));
    case rdInt64:
        return QString::number(registry.ReadInt64(name));
    default: {
        QByteArray data;
        registry.ReadBinary(name, data, int(info.DataSize));
        return QString::fromLatin1(data.toHex().toUpper());
    }
    }
}

bool OpenForReading(TRegistry &registry, const QString &path)
{
    return registry.KeyExists(path) && registry.OpenKey(path, false);
}

// "RASHL" with '-' for each flag the entry lacks. Linux knows no archive and system flags; hidden are the
// names starting with a dot.
QString AttributeLetters(const QFileInfo &info)
{
    // Letters have fixed places, so a read-only file ".profile" gives "R--H-". A symbolic link
    // gets L and no R, because the permissions reported for it are those of its target.
    QString letters = QStringLiteral("-----");
    if (!info.isSymLink() && !(info.permissions() & QFile::WriteOwner))
        letters[0] = QLatin1Char('R');
    if (info.fileName().startsWith(QLatin1Char('.')))
        letters[3] = QLatin1Char('H');
    if (info.isSymLink())
        letters[4] = QLatin1Char('L');
    return letters;
}

} // namespace

void TReg::LoadText(const QString &text)
{
    FRoot = SplitRegPath(text, FPath);
}

xmlNode *TReg::Build(const QString &name)
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(FRoot);
    // A null result means there is no element at all, so callers of Build have to allow for it.
    if (!OpenForReading(registry, FPath))
        return nullptr;
    // "Software\Foo\Bar" gives the name "Bar" and the parent "Software\Foo". Without a backslash
    // the index is -1, so the whole path is the name and the parent is empty.
    const qsizetype last = FPath.lastIndexOf(QLatin1Char('\\'));
    const QString keyName = FPath.mid(last + 1);
    const QString parent = last < 0 ? QString() : FPath.left(last);
    xmlNode *element = CreateElement(ResolveNameFor(name, keyName));
    SetAttr(element, "path", RootKeyName(FRoot) + QLatin1Char('\\') + parent);
    WriteValues(registry, element, keyName);
    if (FDeep || !FSelect.isEmpty())
        WriteSubKeys(registry, element, FPath);
    return element;
}

void TReg::WriteValues(TRegistry &registry, xmlNode *element, const QString &keyName)
{
    SetAttr(element, "name", keyName);
    for (const QString &valueName : registry.GetValueNames())
        SetAttr(AddElement(element, "value", RegValueText(registry, valueName)), "name", valueName);
}

// Recurses with a separate registry object per subkey, so the caller's object stays on its own
// key. Paths are built from the root key down, not relative to the open key.
void TReg::WriteSubKeys(TRegistry &registry, xmlNode *element, const QString &keyPath)
{
    for (const QString &subKey : registry.GetKeyNames()) {
        TRegistry child(KEY_READ);
        child.SetRootKey(registry.RootKey());
        const QString childPath = keyPath + QLatin1Char('\\') + subKey;
        // A subkey that cannot be opened, for instance for lack of rights, is left out with all
        // below it, and its siblings still follow.
        if (!OpenForReading(child, childPath))
            continue;
        xmlNode *key = AddElement(element, "key");
        WriteValues(child, key, subKey);
        WriteSubKeys(child, key, childPath);
    }
}

void TDir::LoadData()
{
    FFilePath = ExpandSource(FFileName);
    const qsizetype slash = FFilePath.lastIndexOf(QLatin1Char('/'));
    FPattern = FFilePath.mid(slash + 1);
    if (FPattern.contains(QLatin1Char('*')) || FPattern.contains(QLatin1Char('?'))) {
        FFilePath = slash > 0 ? FFilePath.left(slash) : QStringLiteral("/");
    } else {
        FPattern = QStringLiteral("*");
    }
}

xmlNode *TDir::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    SetAttr(element, "path", FFilePath);
    // An empty path is skipped because QDir would take it for the current directory.
    if (!FFilePath.isEmpty())
        WriteFolder(FFilePath, element, FDeep || !FSelect.isEmpty());
    return element;
}

// The pattern filters folders as well as files: with "*.txt" a subfolder "old" is neither listed
// nor entered, even in a deep import.
void TDir::WriteFolder(const QString &folder, xmlNode *parent, bool deep) const
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {FPattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        xmlNode *entry = AddElement(parent, "entry");
        const QString suffix = info.suffix();
        // "a.tar.gz" is split into name "a.tar" and ext ".gz". For ".profile" the name is empty
        // and ext is ".profile"; the file attribute holds the full name in either case.
        SetAttr(entry, "name", info.completeBaseName());
        SetAttr(entry, "ext", suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        SetAttr(entry, "file", info.fileName());
        SetAttr(entry, "type", info.isDir() ? QStringLiteral("dir") : QStringLiteral("file"));
        SetAttr(entry, "attr", AttributeLetters(info));
        SetAttr(entry, "size", QString::number(info.isDir() ? 0 : info.size()));
        SetAttr(entry, "time",
                info.lastModified().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        // Linked folders are listed but not entered, as a link to a parent folder would make the
        // recursion endless.
        if (deep && info.isDir() && !info.isSymLink())
            WriteFolder(info.filePath(), entry, true);
    }
}

xmlNode *TNsList::Build(const QString &name)
{
    xmlNode *element = TImport::Build(name);
    // The list reflects the namespaces the store holds when Build runs; those declared by later
    // sources are not in it.
    for (const TNamespace &entry : FStore.Namespaces().List()) {
        xmlNode *item = AddElement(element, "entry");
        SetAttr(item, "name", entry.Prefix);
        SetAttr(item, "value", entry.Value);
    }
    return element;
}
