#pragma once

#include "servicetools/Debugger.Types.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Coders turn the raw bytes read from box memory into text, numbers or variants by a symbol's data
// type, record or enumeration, and numbers back into bytes for writing.
//
// A coder is built once and only read afterwards, except for Offset, which its owner sets: rendering
// never changes a coder, so one coder may render on several threads at once as long as nobody moves its
// Offset meanwhile. Every value is read from the bytes that are there: a value (or part of a record or
// array) whose bytes lie beyond the data reads "<kein Wert>".

enum class TEndian
{
    Big,
    Little
};

// The name of the symbol of device that starts at address, or an empty text. The symbol table installs
// one when it is created; until then no names are found.
using TAddressNameResolver = QString (*)(std::uint32_t address, TSymbDevice device);
void SetAddressNameResolver(TAddressNameResolver resolver);

// The text of a value that is not in the data.
QString NoValueText();

// Raw bytes (dtNone without a type) and the base of every coder. Size is the bytes of the value, 0 for
// "all bytes from Offset on".
class TCoder
{
public:
    explicit TCoder(unsigned size = 0);
    virtual ~TCoder();
    TCoder(const TCoder &) = delete;
    TCoder &operator=(const TCoder &) = delete;

    // A coder of the class for dataType, sized as one value of it (a raw coder for dtNone).
    static std::unique_ptr<TCoder> Coder(TDataType dataType);
    // A symbol's coder: the coder of typeDef when there is one, else of dataType; named name, and sized
    // size unless the type gave it a size.
    static std::unique_ptr<TCoder> Coder(const QString &name, TDataType dataType, const TType *typeDef,
                                         unsigned size);
    // The coder of a record, enumeration or item, an array coder around it for a count of 2 or more.
    static std::unique_ptr<TCoder> CoderFor(const TType &type);

    const QString &Name() const { return FName; }
    unsigned Size() const { return FSize; }
    unsigned Offset() const { return FOffset; }
    void SetOffset(unsigned offset) { FOffset = offset; }
    // True for an item inside a record or array coder.
    bool IsPart() const { return FIsPart; }

    // Text of a number already decoded from the bytes.
    virtual QString AsString(std::uint32_t value) const;
    // Text of the value at Offset in values; simple leaves out what a raw dump adds to its digits.
    QString AsString(const QByteArray &values, TEndian endian, bool simple = false) const;
    // The same for the value that starts at offset; what record and array coders call for their parts.
    virtual QString Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool simple) const;
    // The unsigned number at Offset (an unsigned 32-bit variant); no variant when no byte is there.
    virtual QVariant AsVariant(const QByteArray &values, TEndian endian) const;
    // Writes a numeric variant (its low 32 bits) into values at Offset; other variants write nothing.
    void FromVariant(const QVariant &value, QByteArray &values, TEndian endian) const;

    // The unsigned number in the smaller of Size and the bytes available from Offset: one byte, or two or
    // four bytes in the given order; 0 for any other count.
    std::uint32_t AsNumber(const QByteArray &values, TEndian endian) const;
    // Writes value at Offset into the same bytes AsNumber reads; nothing for other counts.
    void AsBytes(std::uint32_t value, QByteArray &values, TEndian endian) const;
    // A zero-filled array of Offset + Size bytes with value written into it.
    QByteArray AsBytes(std::uint32_t value, TEndian endian) const;

protected:
    std::uint32_t NumberAt(const QByteArray &values, std::uint64_t offset, TEndian endian) const;
    // True when all Size bytes of a value at offset are in values.
    bool Complete(const QByteArray &values, std::uint64_t offset) const;

    friend class TCoderArray;
    friend class TCoderStruct;

    QString FName;
    unsigned FSize;
    unsigned FOffset = 0;
    bool FIsPart = false;
};

// dtString: the bytes as quoted text.
class TCoderString : public TCoder
{
public:
    using TCoder::TCoder;
    QString Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool simple) const override;
};

// A numeric coder: the text of a value is the text of its number. The data types' coders differ only in
// how a number reads, which a function of the number and the coder's size gives (one table of them makes
// Coder's coders), and in the variant, which is the value sign-extended from its size for a signed coder.
class TCoderNum : public TCoder
{
public:
    using TNumberText = std::function<QString(std::uint32_t value, unsigned size)>;

    TCoderNum(unsigned size, TNumberText text, bool isSigned = false);
    // An enumeration's: the item text, "<n>" outside the items; type must outlive the coder.
    explicit TCoderNum(const TType &type);

    QString AsString(std::uint32_t value) const override;
    QString Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool simple) const override;
    QVariant AsVariant(const QByteArray &values, TEndian endian) const override;

private:
    TNumberText FText;
    bool FSigned;
};

// Count elements of one coder, one after the other: "a, b, c", in parentheses as part of another.
class TCoderArray : public TCoder
{
public:
    TCoderArray(std::unique_ptr<TCoder> element, unsigned count);
    QString Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool simple) const override;

private:
    std::unique_ptr<TCoder> FCoder;
    unsigned FCount;
};

// The items of a record in order: "a; b", in braces as part of another.
class TCoderStruct : public TCoder
{
public:
    explicit TCoderStruct(const TType &type);
    QString Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool simple) const override;

private:
    std::vector<std::unique_ptr<TCoder>> FCoderList;
};
