/*
 * Stores a string list in the registry, either as one multi-string value or as one value per line
 * under numbered names. The numbered form has no stored count: reading runs until the first
 * missing number, so writing has to remove what follows the last line.
 */
#include "foundation/registry/RegList.h"

#include <QCoreApplication>

namespace {

QString Text(const char *source)
{
    return QCoreApplication::translate("RegList", source);
}

} // namespace

void RaiseListIndexError(int index)
{
    throw ERegistryException(Text("Listenindex außerhalb des gültigen Bereichs (%1)").arg(index));
}

void RaiseNoArray(const QString &name)
{
    throw ERegistry(Text("%1 ist kein Array").arg(name));
}

TRegStrings::TRegStrings(const QString &name, QStringList &strings, TRegFlags flags,
                         std::unique_ptr<TRegItem<>> next)
    : TRegItem<>(name, flags, std::move(next)), FStrings(&strings)
{
    if (!flags.Contains(rfAsMultiStr))
        CheckIndexName(name);
}

void TRegStrings::WriteAsValue(TRegistry &reg, const std::any &value)
{
    const auto *lines = std::any_cast<QStringList>(&value);
    if (!lines)
        RaiseInvalidCast();
    // The lines come from the caller, so each is written without comparing it with FSync.
    WriteStrings(reg, *lines, false);
}

QStringList TRegStrings::Numbered(const QStringList &lines) const
{
    if (!GetFlag(rfNoBlanks))
        return lines;
    QStringList numbered;
    for (const QString &line : lines)
        if (!line.isEmpty())
            numbered << line;
    return numbered;
}

void TRegStrings::WriteStrings(TRegistry &reg, const QStringList &lines, bool useSync)
{
    if (GetFlag(rfAsMultiStr)) {
        reg.WriteStringList(FName, lines);
        return;
    }
    const QStringList numbered = Numbered(lines);
    // Both lists go through the same blank filter, so equal positions stand for the same value
    // name.
    const QStringList synced = useSync ? Numbered(FSync) : QStringList();
    int number = 0;
    for (; number < numbered.size(); ++number)
        if (number >= synced.size() || synced[number] != numbered[number])
            reg.WriteString(IndexName(number), numbered[number]);
    // Removes the leftovers of a longer list up to the first gap; otherwise ReadStrings would
    // append them. With a, b, c synced and a, x to write, number 1 is rewritten, number 2 deleted,
    // and the loop ends at number 3 if that does not exist.
    while (reg.DeleteValue(IndexName(number)))
        ++number;
}

QStringList TRegStrings::ReadStrings(TRegistry &reg)
{
    QStringList lines;
    if (GetFlag(rfAsMultiStr)) {
        reg.ReadStringList(FName, lines);
        return lines;
    }
    for (int number = 0; reg.ValueExists(IndexName(number)); ++number)
        lines << reg.GetString(IndexName(number), QString());
    return lines;
}
