/*
 * Renders the keys and values below a root key as text lines, walking depth first with one
 * read-only registry object that all recursion levels share.
 */
#include "foundation/registry/tests/HiveDump.h"

#include "foundation/registry/Registry.h"

#include <QtEndian>

namespace {

QString ValueText(TRegistry &reg, const QString &name)
{
    TRegDataInfoEx info;
    reg.GetDataInfoEx(name, info);
    switch (info.RegData) {
    case rdStringEx:
    case rdExpandStringEx:
        return QStringLiteral("sz:") + reg.GetString(name, QString());
    case rdIntegerEx:
        return QStringLiteral("dword:") + QString::number(reg.GetInteger(name, 0));
    case rdInt64:
        return QStringLiteral("qword:") + QString::number(reg.ReadInt64(name));
    // Takes every remaining type, with the size the registry reported as the length to read.
    default: {
        QByteArray bytes;
        reg.ReadBinary(name, bytes, int(info.DataSize));
        return QStringLiteral("hex:") + QString::fromLatin1(bytes.toHex());
    }
    }
}

void DumpKey(TRegistry &reg, const QString &path, QStringList &lines)
{
    // The leading backslash makes the path start at the root, whatever key the shared object has
    // open.
    if (!reg.OpenKey(QLatin1Char('\\') + path, false))
        return;
    if (!path.isEmpty())
        lines << path;
    for (const QString &name : reg.GetValueNames())
        lines << path + QLatin1Char(':') + (name.isEmpty() ? QStringLiteral("@") : name) + QLatin1Char('=') +
                     ValueText(reg, name);
    // Fetched before the loop, because each recursive call opens another key on the same object.
    const QStringList subKeys = reg.GetKeyNames();
    for (const QString &sub : subKeys)
        DumpKey(reg, path.isEmpty() ? sub : path + QLatin1Char('\\') + sub, lines);
}

} // namespace

QStringList DumpHive(HKEY root, const QString &below)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(root);
    QStringList lines;
    DumpKey(reg, below, lines);
    return lines;
}
