/*
 * Keeps a tree of named texts and turns it into indented lines. A list owns its items, and an item
 * owns at most one child list, so removing an item frees everything below it. The list's Add
 * overloads build an item and hand it to Append, the one place where items enter a list. Lookup,
 * removal and renaming by name go through Position and so act on the first match.
 */
#include "foundation/base/PropList.h"

#include <algorithm>

TPropItem::TPropItem(QString name, QString value) : FName(std::move(name)), FValue(std::move(value))
{}

TPropItem::TPropItem(QString name, const QString &caption, QString value)
    : FName(std::move(name)), FCaption(QString(caption).remove(QLatin1Char('&'))), FValue(std::move(value))
{}

// Defaulted here because the unique_ptr to the child list can delete it only where TPropList is a
// complete type.
TPropItem::~TPropItem() = default;

TPropList &TPropItem::GetList()
{
    if (!FList)
        FList = std::make_unique<TPropList>();
    return *FList;
}

qsizetype TPropItem::Add(std::unique_ptr<TPropItem> item)
{
    return GetList().Append(std::move(item));
}

QString TPropItem::ToString() const
{
    // One arg call fills all three places at once, so a "%1" inside a name or value stays as it
    // is.
    return QStringLiteral("Name: %1, Title: %2, Value: %3").arg(FName, FCaption, FValue);
}

qsizetype TPropList::Append(std::unique_ptr<TPropItem> item)
{
    FItems.push_back(std::move(item));
    return Count() - 1;
}

qsizetype TPropList::Add(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return -1;
    auto item = std::make_unique<TPropItem>(name, value);
    item->FIsAttrib = true;
    return Append(std::move(item));
}

qsizetype TPropList::Add(const QString &name, const QString &caption, const QString &value)
{
    if (value.isEmpty())
        return -1;
    return Append(std::make_unique<TPropItem>(name, caption, value));
}

qsizetype TPropList::Add(const QString &name, std::vector<std::unique_ptr<TPropItem>> items)
{
    if (items.empty())
        return -1;
    // Built directly, since Add(name, value) would refuse the empty value and mark the item as an
    // attribute.
    auto group = std::make_unique<TPropItem>(name, QString());
    for (auto &item : items)
        group->Add(std::move(item));
    return Append(std::move(group));
}

TPropList::TItems::const_iterator TPropList::Position(const QString &name) const
{
    return std::find_if(FItems.begin(), FItems.end(),
                        [&name](const auto &item) { return item->FName == name; });
}

TPropItem *TPropList::Find(const QString &name) const
{
    const auto found = Position(name);
    return found == FItems.end() ? nullptr : found->get();
}

QString TPropList::Value(const QString &name) const
{
    const TPropItem *item = Find(name);
    return item ? item->FValue : QString();
}

QString TPropList::Remove(const QString &name)
{
    const auto found = Position(name);
    if (found == FItems.end())
        return QString();
    // Copied first, because erase destroys the item; the indexes of later items then drop by one.
    const QString value = (*found)->FValue;
    FItems.erase(found);
    return value;
}

void TPropList::Rename(const QString &oldName, const QString &newName)
{
    if (TPropItem *item = Find(oldName))
        item->FName = newName;
}

void TPropList::AddLines(QStringList &strings, int depth) const
{
    for (const auto &item : FItems) {
        strings.append(QString(depth, QLatin1Char('\t')) + item->ToString());
        if (item->FList)
            item->FList->AddLines(strings, depth + 1);
    }
}

void TPropList::ToStrings(QStringList &strings) const
{
    // Cleared here and not in AddLines, which calls itself for child lists and must keep the lines
    // gathered so far.
    strings.clear();
    AddLines(strings, 0);
}

QStringList TPropList::ToStrings() const
{
    QStringList strings;
    ToStrings(strings);
    return strings;
}

QString TPropList::ToString() const
{
    QString text;
    for (const QString &line : ToStrings())
        text += line + QStringLiteral("\r\n");
    return text;
}
