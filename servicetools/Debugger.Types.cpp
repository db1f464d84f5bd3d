/*
 * Sizes the elementary data types and implements the enumerations and records that symbols refer
 * to; a record owns its items, but an item only points to the type it uses, which must outlive it.
 */
#include "servicetools/Debugger.Types.h"

#include <array>

unsigned DataTypeSize(TDataType dataType)
{
    // Indexed by the enumerator's position, so a new TDataType value needs its size at the same
    // place here; dtWord, at index 5, gives 2.
    static constexpr std::array<unsigned, dtDate + 1> sizes{0, 1, 1, 1, 1, 2, 4, 1, 2,
                                                            4, 1, 2, 2, 4, 1, 4, 4};
    return sizes.at(static_cast<std::size_t>(dataType));
}

TDataType DecodeDataType(const QString &name)
{
    TDataType dataType = dtNone;
    return TDataTypeStrings::Decode(name.trimmed(), dataType) ? dataType : dtNone;
}

TType::TType(QString name, unsigned size, unsigned count, TDataType dataType, const TType *refType)
    : FName(std::move(name)), FSize(size), FCount(count), FDataType(dataType), FRefType(refType)
{}

TType::~TType() = default;

QString TType::AsString(std::uint32_t) const
{
    return {};
}

QStringList TType::Strings() const
{
    return {};
}

std::uint64_t TType::CompCount() const
{
    // An item of Count 3 beside an item that refers to a two-leaf record gives 3 + 2 = 5.
    if (!FTypeList.empty()) {
        std::uint64_t count = 0;
        for (const std::unique_ptr<TType> &item : FTypeList)
            count += item->CompCount();
        return count;
    }
    return FRefType ? FRefType->CompCount() : FCount;
}

TEnum::TEnum(QString name, QStringList strings)
    : TType(std::move(name), 1, 1, dtNone, nullptr), FStrings(std::move(strings))
{}

QString TEnum::AsString(std::uint32_t value) const
{
    if (value < static_cast<std::uint32_t>(FStrings.size()))
        return FStrings.at(value);
    return QStringLiteral("<%1>").arg(value);
}

TStruct::TStruct(QString name, unsigned size) : TType(std::move(name), size, 1, dtNone, nullptr)
{}

void TStruct::Add(std::unique_ptr<TComp> item)
{
    FTypeList.push_back(std::move(item));
}
