#pragma once

#include "foundation/base/CodePage.h"

#include <QString>
#include <concepts>
#include <string>

// The text form of a string type in the registry: TRegText<T> converts T to the text stored as a
// string value and back. Defined for QString, for the wide strings std::wstring and std::u16string,
// for single-byte strings (std::string, in Windows-1252, the code page that single-byte texts of the
// program keep) and for short strings of a fixed capacity.

// A short string: at most MaxLength characters; made from a longer text, it keeps the first MaxLength.
template <class T>
concept RegShortString = requires(const T &value, const QString &text)
{
    {
        T::MaxLength
        } -> std::convertible_to<int>;
    {
        value.ToString()
        } -> std::same_as<QString>;
    T(text);
};

template <class T>
struct TRegText
{
    static constexpr bool Defined = false;
};

template <>
struct TRegText<QString>
{
    static constexpr bool Defined = true;
    static QString ToText(const QString &value) { return value; }
    static QString FromText(const QString &text) { return text; }
};

template <>
struct TRegText<std::wstring>
{
    static constexpr bool Defined = true;
    static QString ToText(const std::wstring &value) { return QString::fromStdWString(value); }
    static std::wstring FromText(const QString &text) { return text.toStdWString(); }
};

template <>
struct TRegText<std::u16string>
{
    static constexpr bool Defined = true;
    static QString ToText(const std::u16string &value) { return QString::fromStdU16String(value); }
    static std::u16string FromText(const QString &text) { return text.toStdU16String(); }
};

// A character that Windows-1252 cannot hold is stored as "?".
template <>
struct TRegText<std::string>
{
    static constexpr bool Defined = true;
    static QString ToText(const std::string &value) { return Win1252ToString(value); }
    static std::string FromText(const QString &text) { return StringToWin1252(text).toStdString(); }
};

template <RegShortString T>
struct TRegText<T>
{
    static constexpr bool Defined = true;
    static QString ToText(const T &value) { return value.ToString(); }
    static T FromText(const QString &text) { return T(text); }
};
