#pragma once

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QList>

#include <memory>
#include <type_traits>
#include <vector>

// Independent copies of values, as the registry items keep a default next to their current value.
template <class T>
class ICopier
{
public:
    virtual ~ICopier() = default;
    virtual T Copy(const T &source) = 0;
};

namespace CopierDetail {
template <class T>
struct IsArray : std::false_type
{
};
template <class E, class A>
struct IsArray<std::vector<E, A>> : std::true_type
{
    using Element = E;
};
template <class E>
struct IsArray<QList<E>> : std::true_type
{
    using Element = E;
};
} // namespace CopierDetail

// Default() answers a copier for T: for a one-dimensional array one shared copier that returns a new
// array with the source's elements, for every other type a new copier that returns the value unchanged.
// Arrays of arrays are refused ("Datentyp wird nicht unterstützt").
template <class T>
class TCopier : public ICopier<T>
{
public:
    // C++ arrays copy their elements, so a copy of a one-dimensional array is already a new array.
    T Copy(const T &source) override { return source; }

    static std::shared_ptr<ICopier<T>> Default()
    {
        if constexpr (CopierDetail::IsArray<T>::value) {
            if constexpr (CopierDetail::IsArray<typename CopierDetail::IsArray<T>::Element>::value) {
                throw Exception(QCoreApplication::translate("ClassesX", "Datentyp wird nicht unterstützt"));
            } else {
                static const std::shared_ptr<ICopier<T>> shared = std::make_shared<TCopier>();
                return shared;
            }
        } else {
            return std::make_shared<TCopier>();
        }
    }
};
