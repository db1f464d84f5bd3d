#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The firmware's data types and memories as the symbol description names them, and the types that
// description declares: enumerations, records and their items. A type lives in the symbol table (or
// in the symbol that made it) and is only read once the table is loaded.

// Elementary data types of box memory; the description writes them without the prefix, first letter
// in lower case ("string", "newton").
MORV_ENUM(TDataType, dtNone, dtString, dtBit, dtBool, dtByte, dtWord, dtDword, dtShort, dtInt, dtLong, dtHex,
          dtNewton, dtPointer, dtAddr, dtRule, dtSingle, dtDate);
using TDataTypeStrings = TEnumStrings<TDataType, TEnumFilterPrefixLow>;

// The memories of a box; the description writes them without the prefix ("Data", "RAM"). devMCU
// stands for devData and devCode together.
MORV_ENUM(TSymbDevice, devMCU, devData, devCode, devRAM, devROM, devSensor, devConfig, devConf3, devPorts);
using TSymbDeviceStrings = TEnumStrings<TSymbDevice, TEnumFilterPrefix>;

inline constexpr int SymbDeviceCount = devPorts + 1;

// A symbol list or symbol description that cannot be read, or a lookup that cannot be answered.
class ESymbols : public Exception
{
public:
    using Exception::Exception;
};

// Bytes of one value of the data type in box memory (0 for dtNone).
unsigned DataTypeSize(TDataType dataType);
// The data type of a type name, trimmed, case-sensitive; dtNone for any other name, the empty one too.
TDataType DecodeDataType(const QString &name);

class TType;
using TTypeList = std::vector<std::unique_ptr<TType>>;

// A type of the symbol description: a record, an enumeration or one item of a record. Size is the
// bytes of one element, Count the number of elements (1 for a single value).
class TType
{
public:
    TType(QString name, unsigned size, unsigned count, TDataType dataType, const TType *refType);
    virtual ~TType();
    TType(const TType &) = delete;
    TType &operator=(const TType &) = delete;

    const QString &Name() const { return FName; }
    unsigned Size() const { return FSize; }
    unsigned Count() const { return FCount; }
    TDataType DataType() const { return FDataType; }
    // The record or enumeration an item refers to; not owned.
    const TType *RefType() const { return FRefType; }
    // The items of a record, in document order; empty for other types.
    const TTypeList &TypeList() const { return FTypeList; }

    // Text of an enumeration value; empty for other types.
    virtual QString AsString(std::uint32_t value) const;
    // The item texts of an enumeration; none for other types.
    virtual QStringList Strings() const;
    virtual bool IsEnum() const { return false; }
    // Number of leaf values: summed over a record's items, taken from the referenced type for an
    // item that refers to one (the item's own count is not multiplied in), else Count.
    std::uint64_t CompCount() const;

protected:
    QString FName;
    unsigned FSize;
    unsigned FCount;
    TDataType FDataType;
    const TType *FRefType;
    TTypeList FTypeList;
};

// An enumeration of the firmware: one byte, item texts in order, the value of an item its position.
class TEnum : public TType
{
public:
    TEnum(QString name, QStringList strings);

    // The item text, "<n>" for a value outside the items.
    QString AsString(std::uint32_t value) const override;
    QStringList Strings() const override { return FStrings; }
    bool IsEnum() const override { return true; }

private:
    QStringList FStrings;
};

// One item of a record: an elementary value, a string, or a reference to a record or enumeration.
class TComp : public TType
{
public:
    using TType::TType;
};

// A record; its items are TComp objects.
class TStruct : public TType
{
public:
    TStruct(QString name, unsigned size);
    // Appends an item; the record's size is not changed.
    void Add(std::unique_ptr<TComp> item);
    void SetSize(unsigned size) { FSize = size; }
};

// Owning list of named types; Find answers the first entry whose name equals name exactly.
template <class T>
class TNamedTypeList
{
public:
    T *Add(std::unique_ptr<T> type)
    {
        FItems.push_back(std::move(type));
        return FItems.back().get();
    }
    const T *Find(const QString &name) const
    {
        for (const std::unique_ptr<T> &type : FItems)
            if (type->Name() == name)
                return type.get();
        return nullptr;
    }
    std::size_t Count() const { return FItems.size(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// The foundation's TEnumList holds the texts of a C++ enumeration; this one the firmware's enumerations.
using TEnumTypeList = TNamedTypeList<TEnum>;
using TStructList = TNamedTypeList<TStruct>;
