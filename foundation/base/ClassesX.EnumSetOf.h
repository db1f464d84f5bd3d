#pragma once

#include "foundation/base/ClassesX.BitSet.h"
#include "foundation/base/ClassesX.EnumInfo.h"

#include <initializer_list>

// A set of values of the enumeration T, stored like the original sets: one bit per ordinal in as many
// bytes as the values need (up to 8 values 1 byte, 84 values 11 bytes). Members are ordinals, so the
// bytes are the set's stored binary form.
template <class T>
class TEnumSetOf : public TBitSetN<EnumDetail::SetBytes(TEnumInfo<T>::DeclaredCount)>
{
    using Base = TBitSetN<EnumDetail::SetBytes(TEnumInfo<T>::DeclaredCount)>;

public:
    using Enum = T;

    constexpr TEnumSetOf() = default;
    constexpr TEnumSetOf(std::initializer_list<T> values)
    {
        for (T value : values)
            include(value);
    }

    constexpr bool contains(T value) const { return this->GetItem(static_cast<int>(value)); }
    constexpr TEnumSetOf &include(T value)
    {
        this->SetItem(static_cast<int>(value));
        return *this;
    }
    constexpr TEnumSetOf &exclude(T value)
    {
        this->ResItem(static_cast<int>(value));
        return *this;
    }

    // Calls proc with every member in ascending ordinal order.
    template <class Proc>
    constexpr void forEach(Proc &&proc) const
    {
        this->ForEach([&](int bit) { proc(static_cast<T>(bit)); });
    }

    friend constexpr TEnumSetOf operator+(TEnumSetOf a, const TEnumSetOf &b)
    {
        return a.combined(b, Base::Union);
    }
    friend constexpr TEnumSetOf operator*(TEnumSetOf a, const TEnumSetOf &b)
    {
        return a.combined(b, Base::Intersection);
    }
    friend constexpr TEnumSetOf operator-(TEnumSetOf a, const TEnumSetOf &b)
    {
        return a.combined(b, Base::Difference);
    }
    // Subset, as the original set comparison a <= b.
    friend constexpr bool operator<=(const TEnumSetOf &a, const TEnumSetOf &b)
    {
        return a.Relation(b, Base::SubSet);
    }
    friend constexpr bool operator==(const TEnumSetOf &, const TEnumSetOf &) = default;

private:
    constexpr TEnumSetOf combined(const TEnumSetOf &other, typename Base::TOp op)
    {
        this->Operation(other, op);
        return *this;
    }
};
