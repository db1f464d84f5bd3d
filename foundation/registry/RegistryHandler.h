#pragma once

#include "foundation/base/Currency.h"
#include "foundation/registry/RegBinary.h"
#include "foundation/registry/RegText.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/RegistryFaults.h"

#include <QCoreApplication>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

// The storage kind of a typed value.
enum TRegTypeDef
{
    rtdNative, // the type's natural registry form
    rtdString, // as text
    rtdBinary, // as a binary block
    rtdExtra,  // the special form; only Boolean has one ("yes"/"no")
};

// Reads and writes values of type T under a value name of the open key. Reading never fails on a
// missing value or one of another registry type: it answers the default.
template <class T>
class IRegistryHandler
{
public:
    virtual ~IRegistryHandler() = default;
    virtual T Read(TRegistry &reg, const QString &name, const T &dflt) const = 0;
    virtual void Write(TRegistry &reg, const QString &name, const T &value) const = 0;
};

template <class T>
using TRegistryHandlerRef = std::shared_ptr<const IRegistryHandler<T>>;

template <class T>
TRegistryHandlerRef<T> GetRegistryHandler(TRegTypeDef kind);

// Common base of the handlers; Default gives the handler for T and a storage kind, or raises ERegistry
// when T cannot be stored that way.
template <class T>
class TRegistryHandler : public IRegistryHandler<T>
{
public:
    static TRegistryHandlerRef<T> Default(TRegTypeDef kind) { return GetRegistryHandler<T>(kind); }
};

// The name of a type as the compiler spells it, for the messages of a refused type.
template <class T>
QString RegTypeName()
{
    constexpr std::string_view pretty = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    const auto start = pretty.find(marker) + marker.size();
    const auto end = pretty.find_first_of(";]", start);
    return QString::fromLatin1(pretty.substr(start, end - start));
}

namespace RegHandlerDetail {

template <class T>
constexpr bool IsOrdinal = (std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= 4;

template <class T>
constexpr bool IsInt64 = std::is_integral_v<T> && sizeof(T) == 8;

template <class T>
struct IsVector : std::false_type
{
};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::bool_constant<TRegBinary<E>::Defined>
{
};

template <class T>
struct OrdinalBase
{
    using type = T;
};
template <class T>
requires std::is_enum_v<T>
struct OrdinalBase<T>
{
    using type = std::underlying_type_t<T>;
};

// An ordinal as the 32-bit pattern it is stored with: sign-extended for signed types.
template <class T>
qint64 OrdinalValue(T value)
{
    if constexpr (std::is_enum_v<T>)
        return qint64(static_cast<std::underlying_type_t<T>>(value));
    else
        return qint64(value);
}

// Cuts a stored number to the type's width, as a narrower variable would hold it.
template <class T>
T OrdinalFrom(qint64 stored)
{
    if constexpr (std::is_same_v<T, bool>) {
        return (stored & 0xFF) != 0;
    } else {
        using U = std::make_unsigned_t<typename OrdinalBase<T>::type>;
        return static_cast<T>(static_cast<U>(stored));
    }
}

} // namespace RegHandlerDetail

// Ordinals (integers, characters, enumerations, Boolean) of up to 4 bytes as REG_DWORD.
template <class T>
class TRegistryOrdinalHandler : public TRegistryHandler<T>
{
public:
    T Read(TRegistry &reg, const QString &name, const T &dflt) const override
    {
        return RegHandlerDetail::OrdinalFrom<T>(
            reg.GetInteger(name, qint32(RegHandlerDetail::OrdinalValue(dflt))));
    }
    void Write(TRegistry &reg, const QString &name, const T &value) const override
    {
        reg.WriteInteger(name, qint32(RegHandlerDetail::OrdinalValue(value)));
    }
};

// Ordinals as decimal text.
template <class T>
class TRegistryOrdinalTextHandler : public TRegistryHandler<T>
{
public:
    T Read(TRegistry &reg, const QString &name, const T &dflt) const override
    {
        return RegHandlerDetail::OrdinalFrom<T>(
            reg.GetIntFromStr(name, RegHandlerDetail::OrdinalValue(dflt)));
    }
    void Write(TRegistry &reg, const QString &name, const T &value) const override
    {
        reg.WriteIntAsStr(name, RegHandlerDetail::OrdinalValue(value));
    }
};

// Boolean in its special form: the words "yes" and "no"; any text starting with 1, J, T, W or Y reads
// as true.
class TRegistryBoolExtraHandler : public TRegistryHandler<bool>
{
public:
    bool Read(TRegistry &reg, const QString &name, const bool &dflt) const override;
    void Write(TRegistry &reg, const QString &name, const bool &value) const override;
};

// Floats as text in the machine number format; extended floats with every digit they hold.
template <class T>
class TRegistryRealHandler : public TRegistryHandler<T>
{
public:
    T Read(TRegistry &reg, const QString &name, const T &dflt) const override
    {
        if constexpr (std::is_same_v<T, long double>)
            return reg.GetExtended(name, dflt);
        else
            return T(reg.GetReal(name, dflt));
    }
    void Write(TRegistry &reg, const QString &name, const T &value) const override
    {
        if constexpr (std::is_same_v<T, long double>)
            reg.WriteExtended(name, value);
        else
            reg.WriteReal(name, value);
    }
};

// Currency as the text of its exact decimal value ("12.3456"). Any other number the machine format
// reads (such as "1E3") is rounded to four decimals; a value that is no number or out of range reads
// as the default.
class TRegistryCurrencyHandler : public TRegistryHandler<TCurrency>
{
public:
    TCurrency Read(TRegistry &reg, const QString &name, const TCurrency &dflt) const override;
    void Write(TRegistry &reg, const QString &name, const TCurrency &value) const override;
};

// 64-bit integers as REG_QWORD; any other type reads as the default.
template <class T>
class TRegistryInt64Handler : public TRegistryHandler<T>
{
public:
    T Read(TRegistry &reg, const QString &name, const T &dflt) const override
    {
        qint64 value = qint64(dflt);
        reg.ReadInt64(name, value);
        return T(value);
    }
    void Write(TRegistry &reg, const QString &name, const T &value) const override
    {
        reg.WriteInt64(name, qint64(value));
    }
};

// Strings as REG_SZ, converted on the way by their text form (TRegText); a short string keeps the
// first characters of a longer stored text that fit.
template <class T>
class TRegistryStringHandler : public TRegistryHandler<T>
{
public:
    T Read(TRegistry &reg, const QString &name, const T &dflt) const override
    {
        if (!reg.ValueExists(name, REG_SZ))
            return dflt;
        return TRegText<T>::FromText(reg.GetString(name, QString()));
    }
    void Write(TRegistry &reg, const QString &name, const T &value) const override
    {
        reg.WriteString(name, TRegText<T>::ToText(value));
    }
};

// Any value as a binary block of Size bytes in its little-endian form. A shorter stored block fills the
// first bytes and the default gives the rest; a longer one does not belong to this type: the value reads
// as its default and the fault is reported.
template <class T>
class TRegistryHugeHandler : public TRegistryHandler<T>
{
public:
    explicit TRegistryHugeHandler(int size) : Size(size) {}
    static TRegistryHandlerRef<T> MakeInstance(int size)
    {
        return std::make_shared<TRegistryHugeHandler<T>>(size);
    }

    T Read(TRegistry &reg, const QString &name, const T &dflt) const override
    {
        if (reg.BinaryLength(name) > Size) {
            ReportRegistryFault(
                QCoreApplication::translate("RegistryHandler",
                                            "Wert '%1' in '%2' ist länger als %3 Bytes, es gilt der "
                                            "Vorgabewert")
                    .arg(name, reg.CurrentPath())
                    .arg(Size));
            return dflt;
        }
        return TRegBinary<T>::Decode(reg.ReadBinary(name, EncodeRegBinary(dflt), Size).constData());
    }
    void Write(TRegistry &reg, const QString &name, const T &value) const override
    {
        reg.WriteBinary(name, EncodeRegBinary(value));
    }

    const int Size;
};

// One-dimensional dynamic arrays as one binary block of length x element size bytes. A block that is
// not a whole number of elements gets a last element filled up with zero bytes.
template <class V>
class TRegistryDynArrayHandler : public TRegistryHandler<V>
{
    using E = typename V::value_type;
    static constexpr int ElementSize = TRegBinary<E>::Size;

public:
    V Read(TRegistry &reg, const QString &name, const V &dflt) const override
    {
        const int length = reg.BinaryLength(name);
        const int count = (length + ElementSize - 1) / ElementSize;
        if (count < 1)
            return dflt;
        QByteArray bytes = reg.ReadBinary(name, QByteArray(), count * ElementSize);
        V value(count);
        for (int i = 0; i < count; ++i)
            value[i] = TRegBinary<E>::Decode(bytes.constData() + i * ElementSize);
        return value;
    }
    void Write(TRegistry &reg, const QString &name, const V &value) const override
    {
        QByteArray bytes(qsizetype(value.size()) * ElementSize, '\0');
        for (std::size_t i = 0; i < value.size(); ++i)
            TRegBinary<E>::Encode(value[i], bytes.data() + i * ElementSize);
        reg.WriteBinary(name, bytes);
    }
};

[[noreturn]] void RaiseInvalidItemType(const QString &typeName);

// The handler for T in the given storage kind:
//   ordinals of 1, 2 or 4 bytes: DWORD, decimal text, binary; Boolean also "yes"/"no";
//   float, double, long double: text in the machine number format, binary;
//   TCurrency: its decimal text, binary;
//   64-bit integers: QWORD, binary;
//   QString, wide, single-byte and short strings: string (also as text);
//   std::vector of binary elements: one binary block;  records and fixed arrays: binary.
// Any other combination raises ERegistry "Invalid Item-Type (T) for Registry".
template <class T>
TRegistryHandlerRef<T> GetRegistryHandler(TRegTypeDef kind)
{
    using namespace RegHandlerDetail;
    if constexpr (IsOrdinal<T>) {
        if constexpr (std::is_same_v<T, bool>) {
            if (kind == rtdExtra) {
                static const auto extra = std::make_shared<TRegistryBoolExtraHandler>();
                return extra;
            }
        }
        if (kind == rtdNative) {
            static const auto native = std::make_shared<TRegistryOrdinalHandler<T>>();
            return native;
        }
        if (kind == rtdString) {
            static const auto text = std::make_shared<TRegistryOrdinalTextHandler<T>>();
            return text;
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (kind == rtdNative || kind == rtdString) {
            static const auto real = std::make_shared<TRegistryRealHandler<T>>();
            return real;
        }
    } else if constexpr (std::is_same_v<T, TCurrency>) {
        if (kind == rtdNative || kind == rtdString) {
            static const auto currency = std::make_shared<TRegistryCurrencyHandler>();
            return currency;
        }
    } else if constexpr (IsInt64<T>) {
        if (kind == rtdNative) {
            static const auto int64 = std::make_shared<TRegistryInt64Handler<T>>();
            return int64;
        }
    } else if constexpr (TRegText<T>::Defined) {
        if (kind == rtdNative || kind == rtdString) {
            static const auto string = std::make_shared<TRegistryStringHandler<T>>();
            return string;
        }
    } else if constexpr (IsVector<T>::value) {
        if (kind == rtdNative) {
            static const auto array = std::make_shared<TRegistryDynArrayHandler<T>>();
            return array;
        }
    } else if constexpr (TRegBinary<T>::Defined) {
        if (kind == rtdNative)
            return TRegistryHugeHandler<T>::MakeInstance(TRegBinary<T>::Size);
    }
    if constexpr (TRegBinary<T>::Defined) {
        if (kind == rtdBinary)
            return TRegistryHugeHandler<T>::MakeInstance(TRegBinary<T>::Size);
    }
    RaiseInvalidItemType(RegTypeName<T>());
}
