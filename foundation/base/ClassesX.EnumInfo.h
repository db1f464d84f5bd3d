#pragma once

#include "foundation/base/ClassesX.Singleton.h"
#include "foundation/base/Exceptions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

// Enumeration descriptors: the type's name and the identifier of every value, as written in the source.
// The identifiers are part of the program's data (the name filters derive display and file texts from
// them), so they are kept as text next to the C++ enumeration. See ClassesX.Enums.h for how to declare one.

// Failure of the enumeration family (unknown text, missing descriptor).
class EEnumError : public Exception
{
public:
    using Exception::Exception;
};

// What MORV_ENUM records of an enumeration; identifiers is the comma-separated list as written.
struct TEnumDescriptor
{
    const char *typeName;
    const char *identifiers;
    int count;
};

// An identifier whose original text is no valid C++ name (debug¶Optionen): the value and its text.
struct TEnumSpelling
{
    int ordinal;
    const char *text;
};

namespace EnumDetail {

template <class... V>
constexpr bool Sequential(V... values)
{
    int ordinal = 0;
    return ((static_cast<int>(values) == ordinal++) && ...);
}

template <class... V>
constexpr int CountOf(V...)
{
    return int(sizeof...(V));
}

// Bytes of a set over count values: one bit per value, whole bytes.
constexpr std::size_t SetBytes(int count)
{
    return std::size_t((count - 1) / 8 + 1);
}

// Splits the identifier list of a descriptor and puts the given spellings in place.
QStringList IdentifierList(const char *identifiers, const TEnumSpelling *spellings,
                           std::size_t spellingCount);

template <class T>
concept Described = std::is_enum_v<T> && requires(T *tag)
{
    {
        morvEnumDescriptor(tag)
        } -> std::same_as<TEnumDescriptor>;
};

template <class T>
concept Spelled = requires(T *tag)
{
    morvEnumSpelling(tag);
};

// Integer types stand in for an enumeration when their whole range has int ordinals.
template <class T>
concept IntegralOrdinal = std::integral<T> &&
    std::in_range<int>(std::numeric_limits<T>::min()) && std::in_range<int>(std::numeric_limits<T>::max());

} // namespace EnumDetail

#define MORV_ENUM_DESCRIPTOR_(storage, T, ...)                                                               \
    storage constexpr TEnumDescriptor morvEnumDescriptor(T *)                                                \
    {                                                                                                        \
        return {#T, #__VA_ARGS__, EnumDetail::CountOf(__VA_ARGS__)};                                         \
    }                                                                                                        \
    static_assert(EnumDetail::Sequential(__VA_ARGS__), #T ": values must be listed without initialisers")

// Declares the enumeration T with its values (ordinals from 0, in the given order) and its descriptor.
#define MORV_ENUM(T, ...)                                                                                    \
    enum T : int                                                                                             \
    {                                                                                                        \
        __VA_ARGS__                                                                                          \
    };                                                                                                       \
    MORV_ENUM_DESCRIPTOR_(, T, __VA_ARGS__)

// The same for an enumeration declared inside a class.
#define MORV_NESTED_ENUM(T, ...)                                                                             \
    enum T : int                                                                                             \
    {                                                                                                        \
        __VA_ARGS__                                                                                          \
    };                                                                                                       \
    MORV_ENUM_DESCRIPTOR_(friend, T, __VA_ARGS__)

// Original identifier texts of values whose C++ name had to differ: pairs {value, "text"}.
#define MORV_ENUM_SPELLING(T, ...)                                                                           \
    constexpr auto morvEnumSpelling(T *)                                                                     \
    {                                                                                                        \
        return std::to_array<TEnumSpelling>({__VA_ARGS__});                                                  \
    }                                                                                                        \
    static_assert(true)
#define MORV_NESTED_ENUM_SPELLING(T, ...)                                                                    \
    friend constexpr auto morvEnumSpelling(T *)                                                              \
    {                                                                                                        \
        return std::to_array<TEnumSpelling>({__VA_ARGS__});                                                  \
    }                                                                                                        \
    static_assert(true)

// What an enumeration (or integer type) is: name, bounds, identifiers. All operations are class-level.
// The upper bound can be raised for the rest of the process by a name table read from a stream that
// was written by a program with more values (TEnumList::FromStream).
template <class T>
class TEnumInfo : public TSingle
{
    static_assert(EnumDetail::Described<T> || EnumDetail::IntegralOrdinal<T>,
                  "Typ-Info nicht ermittelbar: declare the enumeration with MORV_ENUM");

public:
    // Number of values as declared in the source; it fixes the size of the enumeration's sets.
    static constexpr int DeclaredCount = [] {
        if constexpr (EnumDetail::Described<T>)
            return morvEnumDescriptor(static_cast<T *>(nullptr)).count;
        else
            return 0;
    }();

    // The identifier of value (an integer's decimal number); empty beyond the declared values.
    static QString Name(T value)
    {
        if constexpr (EnumDetail::Described<T>) {
            const QStringList &names = Identifiers();
            const int ordinal = static_cast<int>(value);
            return ordinal >= 0 && ordinal < names.size() ? names[ordinal] : QString();
        } else {
            return QString::number(value);
        }
    }

    static QString TypeName()
    {
        if constexpr (EnumDetail::Described<T>)
            return QString::fromUtf8(morvEnumDescriptor(static_cast<T *>(nullptr)).typeName);
        else
            return QStringLiteral("%1int%2").arg(std::is_signed_v<T> ? "" : "u").arg(sizeof(T) * 8);
    }

    static int MinValue()
    {
        if constexpr (EnumDetail::Described<T>)
            return 0;
        else
            return int(std::numeric_limits<T>::min());
    }

    static int MaxValue()
    {
        if (const int stored = s_storedMax.load(std::memory_order_relaxed))
            return stored;
        if constexpr (EnumDetail::Described<T>)
            return DeclaredCount - 1;
        else
            return int(std::numeric_limits<T>::max());
    }

    static void GetRange(int &min, int &max)
    {
        min = MinValue();
        max = MaxValue();
    }

    // MaxValue - MinValue + 1; raises EIntOverflow when that does not fit an int.
    static int Count()
    {
        const long long count = static_cast<long long>(MaxValue()) - MinValue() + 1;
        if (!std::in_range<int>(count))
            throw EIntOverflow();
        return int(count);
    }

    // The identifiers of the declared values in ordinal order.
    static const QStringList &Identifiers() requires EnumDetail::Described<T>
    {
        static const QStringList names = [] {
            const TEnumDescriptor descriptor = morvEnumDescriptor(static_cast<T *>(nullptr));
            if constexpr (EnumDetail::Spelled<T>) {
                constexpr auto spellings = morvEnumSpelling(static_cast<T *>(nullptr));
                return EnumDetail::IdentifierList(descriptor.identifiers, spellings.data(), spellings.size());
            } else {
                return EnumDetail::IdentifierList(descriptor.identifiers, nullptr, 0);
            }
        }();
        return names;
    }

    // Set by a name table read from a stream; stays for the rest of the process.
    static void SetStoredMax(int max) { s_storedMax.store(max, std::memory_order_relaxed); }

private:
    static inline std::atomic<int> s_storedMax{0};
};

// One value of T and its ordinal. An enumeration of up to 256 values occupies one byte in stored forms,
// up to 65536 two: ToEnum keeps the low byte (or word) of an ordinal, as that storage does.
template <class T>
class TEnumCast
{
public:
    static int ToOrdinal(T value) { return static_cast<int>(value); }

    static T ToEnum(int ordinal)
    {
        if constexpr (EnumDetail::Described<T>) {
            constexpr int count = TEnumInfo<T>::DeclaredCount;
            if constexpr (count <= 256)
                return static_cast<T>(ordinal & 0xFF);
            else if constexpr (count <= 65536)
                return static_cast<T>(ordinal & 0xFFFF);
            else
                return static_cast<T>(ordinal);
        } else {
            return static_cast<T>(ordinal);
        }
    }
};
