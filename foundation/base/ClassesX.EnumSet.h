#pragma once

#include "foundation/base/ClassesX.EnumStrings.h"

#include <cstdint>
#include <type_traits>

// Sets of an enumeration as text and as integer, on top of its name table.

namespace EnumDetail {
// Splits a set text into member names: comma, blank, "+" and "-" separate (runs of them count once); a
// name directly after "-" is left out. Answers the names to look up.
QStringList SetTextMembers(const QString &text);
} // namespace EnumDetail

template <class T, class TSet = TEnumSetOf<T>>
class TEnumSet : public TEnumList<T>, public TBitSetTypes
{
    static_assert(std::is_same_v<TSet, TEnumSetOf<T>>, "TSet must be the set type of T");

public:
    explicit TEnumSet(bool caseSensitive) : TEnumList<T>(caseSensitive) {}

    // The texts of the members in ordinal order, joined by separator; members without a text (skipped
    // values, bits beyond the values) contribute nothing. The empty set gives an empty text.
    QString AsString(const TSet &set, const QString &separator = QStringLiteral(",")) const
    {
        QString text;
        set.ForEach([&](int bit) {
            const QString name = this->Name(this->ToEnum(bit));
            if (name.isEmpty())
                return;
            if (!text.isEmpty())
                text += separator;
            text += name;
        });
        return text;
    }

    // The set's bytes, least significant first, as an unsigned integer; for sets of up to four bytes.
    static std::uint32_t AsInteger(const TSet &set) requires(TSet::ByteCount <= 4)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < TSet::ByteCount; ++i)
            value |= std::uint32_t(set.bytes()[i]) << (8 * i);
        return value;
    }
    static TSet FromInteger(std::uint32_t value) requires(TSet::ByteCount <= 4)
    {
        TSet set;
        for (std::size_t i = 0; i < TSet::ByteCount; ++i)
            set.bytes()[i] = std::uint8_t(value >> (8 * i));
        return set;
    }

    // Decodes a set text; answers false when a member name is not in the table and gives the first such
    // name in notFound. The set holds every member that was found.
    bool Decode(const QString &text, TSet &set, QString &notFound) const
    {
        set = TSet();
        bool complete = true;
        for (const QString &member : EnumDetail::SetTextMembers(text)) {
            T value{};
            if (this->Find(member, value)) {
                set.include(value);
            } else if (complete) {
                complete = false;
                notFound = member;
            }
        }
        return complete;
    }
    bool Decode(const QString &text, TSet &set) const
    {
        QString notFound;
        return Decode(text, set, notFound);
    }
    // The members of text that are in the table.
    TSet Decode(const QString &text) const
    {
        TSet set;
        Decode(text, set);
        return set;
    }

    static bool IsInSet(T value, const TSet &set) { return set.contains(value); }
    static void SetInSet(T value, TSet &set, bool flag) { flag ? set.include(value) : set.exclude(value); }
    static void ClearSet(TSet &set) { set.Clear(); }
    // Every byte 255, bits beyond the values included.
    static void SetAll(TSet &set) { set.Fill(); }
    static TSet Operation(TSet a, const TSet &b, TOp op)
    {
        a.Operation(b, op);
        return a;
    }
    static bool Relation(const TSet &a, const TSet &b, TRel rel) { return a.Relation(b, rel); }
    static bool IsEmpty(const TSet &set) { return set.IsEmpty(); }
    template <class Proc>
    static void ForEach(const TSet &set, Proc &&proc)
    {
        set.forEach(std::forward<Proc>(proc));
    }
};

// The text table of an enumeration together with the set operations of its set type TSet. Derived
// tables name themselves as the last argument, as with TEnumStrings.
template <class T, class TSet = TEnumSetOf<T>, class TFilter = TEnumFilter, class Self = void>
class TEnumsStrings
    : public TEnumStrings<T, TFilter, EnumDetail::SelfOr<Self, TEnumsStrings<T, TSet, TFilter, Self>>>
{
    using Base = TEnumStrings<T, TFilter, EnumDetail::SelfOr<Self, TEnumsStrings<T, TSet, TFilter, Self>>>;
    using Set = TEnumSet<T, TSet>;

public:
    using Base::AsInteger;
    using Base::AsString;

    static const Set &EnumSet() { return *Base::Instance().FEnumSet; }

    static QString AsString(const TSet &set, const QString &separator = QStringLiteral(","))
    {
        return EnumSet().AsString(set, separator);
    }
    static std::uint32_t AsInteger(const TSet &set) requires(TSet::ByteCount <= 4)
    {
        return Set::AsInteger(set);
    }
    static TSet FromInteger(std::uint32_t value) requires(TSet::ByteCount <= 4)
    {
        return Set::FromInteger(value);
    }

    // The set named by text; the first unknown member goes to NotFound unless the options hold
    // efoIgnoreFaults.
    static TSet DecodeSet(const QString &text) { return Base::Instance().DecodeSetText(text); }

    static bool IsInSet(T value, const TSet &set) { return Set::IsInSet(value, set); }
    static void SetInSet(T value, TSet &set, bool flag) { Set::SetInSet(value, set, flag); }
    static void ClearSet(TSet &set) { Set::ClearSet(set); }
    static void SetAll(TSet &set) { Set::SetAll(set); }
    static TSet AllSet()
    {
        TSet set;
        Set::SetAll(set);
        return set;
    }
    static TSet Intersect(const TSet &a, const TSet &b) { return Set::Operation(a, b, Set::Intersection); }
    static TSet Union(const TSet &a, const TSet &b) { return Set::Operation(a, b, Set::Union); }
    static TSet Difference(const TSet &a, const TSet &b) { return Set::Operation(a, b, Set::Difference); }
    static bool Equal(const TSet &a, const TSet &b) { return Set::Relation(a, b, Set::Equal); }
    static bool SubSet(const TSet &a, const TSet &b) { return Set::Relation(a, b, Set::SubSet); }
    static bool StrictSubSet(const TSet &a, const TSet &b) { return Set::Relation(a, b, Set::StrictSubSet); }
    static bool IsEmpty(const TSet &set) { return Set::IsEmpty(set); }
    template <class Proc>
    static void ForEach(const TSet &set, Proc &&proc)
    {
        Set::ForEach(set, std::forward<Proc>(proc));
    }

protected:
    void CreateList() override
    {
        auto set = std::make_unique<Set>(this->FOptions.contains(efoCaseSensitive));
        FEnumSet = set.get();
        this->FEnumList = std::move(set);
        this->FillNames();
    }

    TSet DecodeSetText(const QString &text)
    {
        TSet set;
        QString notFound;
        if (!FEnumSet->Decode(text, set, notFound) && !this->FOptions.contains(efoIgnoreFaults))
            this->NotFound(notFound);
        return set;
    }

    Set *FEnumSet = nullptr;
};
