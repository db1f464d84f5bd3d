#pragma once

#include "foundation/base/ClassesX.ListTexts.h"
#include "foundation/base/Exceptions.h"

#include <QList>
#include <QStringList>

// What a sorted list does with a name it holds already.
enum TDuplicates
{
    dupIgnore,
    dupAccept,
    dupError
};

// Names with an object each; the list does not own the objects. A sorted list keeps its names in order
// and applies its duplicates rule; an unsorted one appends.
template <class T>
class TNamedObjectList
{
public:
    TNamedObjectList(TDuplicates duplicates, bool sorted, bool caseSensitive)
        : FDuplicates(duplicates), FSorted(sorted), FCaseSensitive(caseSensitive)
    {}

    int GetCount() const { return int(FNames.size()); }
    QString Name(int index) const { return FNames.at(index); }
    T *GetObject(int index) const { return FObjects.at(index); }
    void PutObject(int index, T *object) { FObjects[index] = object; }

    // Answers the entry's index; a duplicate in a sorted list answers the existing entry (dupIgnore) or
    // raises EListError (dupError).
    int AddObject(const QString &name, T *object)
    {
        qsizetype index = FNames.size();
        if (FSorted) {
            bool found = false;
            index = FindSortedText(FNames, name, FCaseSensitive, found);
            if (found && FDuplicates == dupIgnore)
                return int(index);
            if (found && FDuplicates == dupError)
                throw EListError::Duplicate(name);
        }
        FNames.insert(index, name);
        FObjects.insert(index, object);
        return int(index);
    }

    // Removes the entry of object (the object is not freed) and answers its former index, or -1.
    int DelObject(const T *object)
    {
        const int index = IndexOfObject(object);
        if (index >= 0) {
            FNames.removeAt(index);
            FObjects.removeAt(index);
        }
        return index;
    }

    int IndexOf(const QString &name) const
    {
        if (!FSorted)
            return int(IndexOfListText(FNames, name, FCaseSensitive));
        bool found = false;
        const qsizetype index = FindSortedText(FNames, name, FCaseSensitive, found);
        return found ? int(index) : -1;
    }
    int IndexOfObject(const T *object) const { return int(FObjects.indexOf(const_cast<T *>(object))); }

    void Clear()
    {
        FNames.clear();
        FObjects.clear();
    }

    // Copies the entries of source through AddObject, so this list's order and duplicates rule apply.
    void Assign(const TNamedObjectList &source)
    {
        if (&source == this)
            return;
        Clear();
        for (int i = 0; i < source.GetCount(); ++i)
            AddObject(source.Name(i), source.GetObject(i));
    }
    // Names without objects.
    void Assign(const QStringList &names)
    {
        Clear();
        for (const QString &name : names)
            AddObject(name, nullptr);
    }
    void AssignTo(TNamedObjectList &dest) const { dest.Assign(*this); }
    void AssignTo(QStringList &dest) const { dest = FNames; }

private:
    QStringList FNames;
    QList<T *> FObjects;
    TDuplicates FDuplicates;
    bool FSorted;
    bool FCaseSensitive;
};
