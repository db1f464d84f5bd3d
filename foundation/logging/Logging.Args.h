#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

class QIODevice;

// Typed arguments of a formatted log text. A formatted item keeps copies of its arguments so that the
// log's own thread can format it later; every text argument is copied into a QString.
//
// The kinds carry the numbering of typed arguments in the stored item records (tagged log files and the
// remote viewer), which is why kinds exist here that the program never creates: they can be read.
enum TLogArgKind : std::uint8_t
{
    akInteger = 0,     // 32-bit signed, 4 bytes
    akBoolean = 1,     // 1 byte
    akChar = 2,        // one narrow character, 1 byte
    akExtended = 3,    // floating point, 10 bytes
    akShortString = 4, // text kinds 4, 6, 7, 8, 10, 11, 13, 15 and 17 are stored as short UTF-8 texts
    akPointer = 5,     // 4 bytes
    akNarrowPtr = 6,
    akObject = 7,
    akClass = 8,
    akWideChar = 9, // 2 bytes
    akWidePtr = 10,
    akNarrowString = 11,
    akCurrency = 12, // 64-bit count of ten-thousandths
    akVariant = 13,
    akInterface = 14, // can be neither written nor read
    akWideString = 15,
    akInt64 = 16, // 8 bytes
    akUnicodeString = 17
};

class TLogArg
{
public:
    template <std::signed_integral I>
    TLogArg(I value)
    {
        if (std::in_range<std::int32_t>(value))
            SetValue(akInteger, std::int64_t(value));
        else
            SetValue(akInt64, std::int64_t(value));
    }
    template <std::unsigned_integral U>
    TLogArg(U value) requires(!std::same_as<U, bool>)
    {
        // An unsigned value keeps its bits: above the 32-bit range only a 64-bit argument holds it.
        if (std::in_range<std::uint32_t>(value))
            SetValue(std::in_range<std::int32_t>(value) ? akInteger : akInt64, std::int64_t(value));
        else
            SetValue(akInt64, std::int64_t(value));
    }
    TLogArg(bool value) : FKind(akBoolean), FValue(std::int64_t(value)) {}
    TLogArg(char value) : FKind(akChar), FValue(std::int64_t(std::uint8_t(value))) {}
    TLogArg(QChar value) : FKind(akWideChar), FValue(std::int64_t(value.unicode())) {}
    TLogArg(double value) : FKind(akExtended), FValue(value) {}
    TLogArg(const QString &value) : FKind(akUnicodeString), FValue(value) {}
    TLogArg(const char *value) : FKind(akUnicodeString), FValue(QString::fromUtf8(value)) {}
    // A money amount of ten-thousandths.
    static TLogArg Currency(std::int64_t tenThousandths);

    TLogArgKind Kind() const { return FKind; }
    bool IsText() const { return std::holds_alternative<QString>(FValue); }
    bool IsFloat() const { return std::holds_alternative<double>(FValue); }
    const QString &Text() const { return std::get<QString>(FValue); }
    double Float() const;
    std::int64_t Ordinal() const { return std::get<std::int64_t>(FValue); }

    // A Boolean becomes the text "True" or "False"; other kinds stay.
    void BooleanToText();

    // Kind byte and value. Raises "Invalid Format Argument" for an interface argument.
    void ToStream(QIODevice &stream) const;
    // Reads kind and value; Booleans and every text kind come back as unicode texts.
    static TLogArg FromStream(QIODevice &stream);

private:
    TLogArg() = default;
    void SetValue(TLogArgKind kind, std::int64_t value)
    {
        FKind = kind;
        FValue = value;
    }

    TLogArgKind FKind = akInteger;
    std::variant<std::int64_t, double, QString> FValue;
};

using TLogArgs = std::vector<TLogArg>;

// The text of format with its arguments, in the notation of the log texts: "%" [index ":"] ["-"]
// [width] ["." precision] type, with the types d (decimal; the precision gives the least number of
// digits), u (unsigned decimal), x (upper-case hexadecimal; precision as with d), f (fixed point,
// precision 2 by default), e (scientific), g (shortest), n (fixed with thousands separators), s (text;
// the precision cuts it) and "%%" for a percent sign. Width and precision may be "*" to take them from
// an integer argument. Both are at most 1000: a larger literal raises EConvertError, a larger argument
// counts as 1000. Numbers use the process's number format. A specifier whose argument is missing
// or of another kind raises EConvertError.
QString FormatLogText(const QString &format, const TLogArgs &args);
