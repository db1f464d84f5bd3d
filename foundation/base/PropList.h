#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TPropList;

// One named text of a property list; an item with a child list is a group. Items belong to the
// list they were added to. Built and read by one thread at a time.
class TPropItem
{
public:
    TPropItem(QString name, QString value);
    // Every "&" (an accelerator mark) is removed from the caption.
    TPropItem(QString name, const QString &caption, QString value);
    ~TPropItem();

    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    const QString &Caption() const { return FCaption; }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &value) { FValue = value; }
    // A plain attribute of its parent (only TPropList::Add(name, value) makes one); the report
    // writer turns it into an XML attribute instead of an element.
    bool IsAttrib() const { return FIsAttrib; }

    // The child list, created empty on the first call.
    TPropList &GetList();
    // The child list when there is one, else nullptr.
    const TPropList *List() const { return FList.get(); }
    // Appends item to the child list, which owns it from then on; returns its index.
    qsizetype Add(std::unique_ptr<TPropItem> item);

    // "Name: %s, Title: %s, Value: %s" of name, caption and value.
    QString ToString() const;

private:
    friend class TPropList;

    QString FName;
    QString FCaption;
    QString FValue;
    bool FIsAttrib = false;
    std::unique_ptr<TPropList> FList;
};

// An ordered list of property items that owns them. Lookups by name compare exactly and search this
// level only; a missing name is never an error.
class TPropList
{
public:
    using TItems = std::vector<std::unique_ptr<TPropItem>>;

    // Adds an attribute item; an empty value adds nothing and gives -1.
    qsizetype Add(const QString &name, const QString &value);
    // Adds a captioned item; an empty value adds nothing and gives -1.
    qsizetype Add(const QString &name, const QString &caption, const QString &value);
    // Adds a group holding items in order; an empty array adds nothing and gives -1.
    qsizetype Add(const QString &name, std::vector<std::unique_ptr<TPropItem>> items);
    // Appends an item the list owns from then on; returns its index.
    qsizetype Append(std::unique_ptr<TPropItem> item);

    TPropItem *Find(const QString &name) const;
    QString Value(const QString &name) const;
    // Removes the first item of that name and returns its value; empty when there is none.
    QString Remove(const QString &name);
    void Rename(const QString &oldName, const QString &newName);

    // One line per item, each group followed by its children indented by one more tab.
    void ToStrings(QStringList &strings) const;
    QStringList ToStrings() const;
    // The lines, each followed by CR LF.
    QString ToString() const;

    qsizetype Count() const { return qsizetype(FItems.size()); }
    TPropItem &operator[](qsizetype index) const { return *FItems.at(std::size_t(index)); }
    TItems::const_iterator begin() const { return FItems.begin(); }
    TItems::const_iterator end() const { return FItems.end(); }

private:
    void AddLines(QStringList &strings, int depth) const;
    TItems::const_iterator Position(const QString &name) const;

    TItems FItems;
};
