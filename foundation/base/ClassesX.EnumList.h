#pragma once

#include "foundation/base/ClassesX.EnumInfo.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// The texts of an enumeration's values and the dictionary from text to value. The list is filled once by
// its name table; afterwards it is read from any thread, and changed only while configuring or loading.

// The part that does not depend on the enumeration type: texts by ordinal.
class TEnumListBase
{
public:
    struct TExtraEntry
    {
        int ordinal;
        QString name;
    };

    TEnumListBase(bool caseSensitive, int count);
    virtual ~TEnumListBase();
    TEnumListBase(TEnumListBase &&) = default;
    TEnumListBase &operator=(TEnumListBase &&) = default;

    // Clears strings and adds the text of every ordinal in order, empty ones included.
    void Assign(QStringList &strings) const;
    // The list's own string list, refilled by Assign on every call.
    const QStringList &Strings();

    bool CaseSensitive() const { return FCaseSensitive; }
    // True when the extras are further texts of values, not further decodable names.
    bool ExtraIsText() const { return FExtraIsText; }

protected:
    void AddOrdinal(const QString &text, int ordinal);
    void AddExtraText(int ordinal, const QString &text);
    QString NameOf(int ordinal) const;
    void RenameOrdinal(int ordinal, const QString &text);
    bool FindOrdinal(const QString &text, int &ordinal) const;
    const QList<TExtraEntry> &ExtraEntries() const { return FExtras; }

    void WriteTo(QIODevice &stream, int count) const;
    // Replaces the whole list by the one in stream and answers its count; on a read error or a duplicate
    // text the list stays as it was.
    int ReadFrom(QIODevice &stream);

private:
    QString KeyOf(const QString &text) const;

    QStringList FNames;
    QHash<QString, int> FEnums;
    QList<TExtraEntry> FExtras;
    QStringList FStrings;
    bool FCaseSensitive;
    bool FExtraIsText = false;
};

template <class T>
class TEnumList : public TEnumCast<T>, public TEnumListBase
{
public:
    struct TExtra
    {
        T Enum;
        QString Name;
    };

    // Iterates the values from MinValue to MaxValue: for (T value : list).
    class TEnumEnumerator
    {
    public:
        explicit TEnumEnumerator(int index) : FIndex(index) {}
        T operator*() const { return TEnumCast<T>::ToEnum(FIndex); }
        TEnumEnumerator &operator++()
        {
            ++FIndex;
            return *this;
        }
        bool operator==(const TEnumEnumerator &) const = default;

    private:
        int FIndex;
    };

    explicit TEnumList(bool caseSensitive) : TEnumListBase(caseSensitive, TEnumInfo<T>::Count()) {}

    // Enters text for value: as its text when it has none yet, else as an extra; always into the
    // dictionary. Raises EListError when the dictionary holds the text already.
    void Add(const QString &text, T value) { AddOrdinal(text, this->ToOrdinal(value)); }
    // Adds a further text of value that is never decoded.
    void AddText(T value, const QString &text) { AddExtraText(this->ToOrdinal(value), text); }
    QString Name(T value) const { return NameOf(this->ToOrdinal(value)); }
    // Replaces the text only; the dictionary keeps decoding the text the value was added with.
    void Rename(T value, const QString &text) { RenameOrdinal(this->ToOrdinal(value), text); }

    // Looks up the text trimmed of blanks and control characters; extra texts are never found.
    bool Find(const QString &text, T &value) const
    {
        int ordinal = 0;
        if (!FindOrdinal(text, ordinal))
            return false;
        value = this->ToEnum(ordinal);
        return true;
    }
    T FindDef(const QString &text, T def) const
    {
        T value = def;
        return Find(text, value) ? value : def;
    }

    static int Compare(T a, T b) { return TEnumCast<T>::ToOrdinal(a) - TEnumCast<T>::ToOrdinal(b); }
    static bool IsEqual(T a, T b) { return Compare(a, b) == 0; }
    static QString TypeName() { return TEnumInfo<T>::TypeName(); }

    QList<TExtra> Extras() const
    {
        QList<TExtra> extras;
        for (const TExtraEntry &entry : ExtraEntries())
            extras.append({this->ToEnum(entry.ordinal), entry.name});
        return extras;
    }

    TEnumEnumerator begin() const { return TEnumEnumerator(TEnumInfo<T>::MinValue()); }
    TEnumEnumerator end() const { return TEnumEnumerator(TEnumInfo<T>::MaxValue() + 1); }

    // Stream form: count byte, the texts as short UTF-8 texts, extras. Raises ERangeError for a text of
    // more than 255 UTF-8 bytes or more than 255 entries.
    void ToStream(QIODevice &stream) const { WriteTo(stream, TEnumInfo<T>::Count()); }
    // Reading a list sets T's upper bound to the writer's for the rest of the process.
    void FromStream(QIODevice &stream) { TEnumInfo<T>::SetStoredMax(ReadFrom(stream) - 1); }
};
