#pragma once

#include "foundation/base/ClassesX.EnumFilters.h"
#include "foundation/base/ClassesX.EnumList.h"
#include "foundation/base/ClassesX.Singleton.h"

#include <functional>
#include <memory>
#include <type_traits>

// The process-wide text table of the enumeration T: the identifiers passed through TFilter, built once
// on first use from any thread (TSingleton) and read without locks afterwards.
//
// A table with behaviour of its own derives from TEnumStrings and names itself as the last argument, so
// that the class-level operations called through it use (and on first use create) its own instance:
//     class TOrderStrings : public TEnumStrings<TOrder, TEnumFilterPrefixLow, TOrderStrings> { ... };
// It may override FillNames (further names after the derived ones), AddString (renames, aliases) and
// NotFound (its own error, or reporting and going on with the value of ordinal 0).

// Answers of a handler that chooses among several texts of a value.
MORV_ENUM(THandleResult, hrNotFound, hrFound, hrDefault);
using TNameHandler = std::function<THandleResult(QString &text)>;

namespace EnumDetail {
template <class Self, class Default>
using SelfOr = std::conditional_t<std::is_void_v<Self>, Default, Self>;

// The error of a text that names no value.
[[noreturn]] void RaiseNotFound(const QString &text);
} // namespace EnumDetail

template <class T, class TFilter = TEnumFilter, class Self = void>
class TEnumStrings : public TEnumInfo<T>
{
public:
    using TInstance = EnumDetail::SelfOr<Self, TEnumStrings>;
    using Cast = TEnumCast<T>;

    void Create() override
    {
        FFilter = std::make_unique<TFilter>();
        FOptions = FFilter->Options();
        CreateList();
    }

    static TInstance &Instance() { return *TSingleton<TInstance>::Instance(); }

    static QString AsString(T value) { return Instance().FEnumList->Name(value); }
    static int AsInteger(T value) { return Cast::ToOrdinal(value); }
    static T AsEnum(int ordinal) { return Cast::ToEnum(ordinal); }

    // The value of text; an unknown text gives the value of ordinal 0 with efoDefaultAny, otherwise
    // NotFound (which raises EEnumError unless a derived table decides otherwise).
    static T Decode(const QString &text) { return Instance().DecodeText(text); }
    // Looks text up without ever raising.
    static bool Decode(const QString &text, T &value) { return Instance().FEnumList->Find(text, value); }

    static TEnumList<T> &List() { return *Instance().FEnumList; }
    static T Last() { return AsEnum(TEnumInfo<T>::MaxValue()); }
    static T Null() { return AsEnum(0); }
    static bool IsNull(T value) { return AsInteger(value) == 0; }
    // A further text of value that is kept with the list but never decoded.
    static void AddText(T value, const QString &text) { Instance().FEnumList->AddText(value, text); }
    static int Compare(T a, T b) { return TEnumList<T>::Compare(a, b); }
    static bool IsEqual(T a, T b) { return TEnumList<T>::IsEqual(a, b); }
    static TEnumFindOptions Options() { return Instance().FOptions; }

protected:
    virtual void CreateList()
    {
        FEnumList = std::make_unique<TEnumList<T>>(FOptions.contains(efoCaseSensitive));
        FillNames();
    }

    virtual void NotFound(const QString &text) { EnumDetail::RaiseNotFound(text); }
    virtual void AddString(const QString &text, T value) { FEnumList->Add(text, value); }

    virtual void FillNames()
    {
        int min = 0;
        int max = 0;
        TEnumInfo<T>::GetRange(min, max);
        if (FOptions.contains(efoSkipFirst))
            ++min;
        if (FOptions.contains(efoSkipLast))
            --max;
        for (int ordinal = min; ordinal <= max; ++ordinal) {
            const T value = Cast::ToEnum(ordinal);
            AddString(FFilter->Filter(TEnumInfo<T>::Name(value)), value);
        }
    }

    const TFilter &Filter() const { return *FFilter; }

    T DecodeText(const QString &text)
    {
        if (text.isEmpty() && FOptions.contains(efoDefaultEmpty))
            return Null();
        T value{};
        if (FEnumList->Find(text, value))
            return value;
        if (!FOptions.contains(efoDefaultAny))
            NotFound(text);
        return Null();
    }

    std::unique_ptr<TFilter> FFilter;
    TEnumFindOptions FOptions;
    std::unique_ptr<TEnumList<T>> FEnumList;
};
