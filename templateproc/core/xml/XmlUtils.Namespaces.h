#pragma once

#include <QString>

#include <vector>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// A namespace prefix with its URI.
struct TNamespace
{
    QString Prefix;
    QString Value;
};

// The prefixes and URIs an object selects nodes with, in the order they were added. Prefixes and URIs
// compare case-sensitively; a prefix is in the list at most once.
class TNamespaces
{
public:
    // Appends the namespace and answers its index; for a prefix already in the list the index of that
    // entry when the URI is the same, -1 when it differs (the list stays as it was).
    int Add(const QString &prefix, const QString &value);
    // The namespace of the prefix; nullptr when there is none.
    const TNamespace *Find(const QString &prefix) const;
    // Whether some namespace has this URI.
    bool IsMember(const QString &value) const;
    // xmlns:PREFIX="URI" for each namespace, joined by single blanks; empty for an empty list.
    const QString &SelectionList() const { return FSelection; }
    // Declares every namespace on the element (the empty prefix as default namespace).
    void SetNamespaces(xmlNode *element) const;
    void Clear()
    {
        FList.clear();
        FSelection.clear();
    }

    int Count() const { return int(FList.size()); }
    const std::vector<TNamespace> &List() const { return FList; }

private:
    std::vector<TNamespace> FList;
    // The selection list, kept with the list: every evaluation of an expression asks for it.
    QString FSelection;
};
