#pragma once

#include "foundation/registry/RegItem.h"

#include <QStringList>
#include <array>
#include <vector>

// A string list bound to a registry item: numbered string values from a name pattern ("Name%d": Name0,
// Name1 ...), or one multi-string value under rfAsMultiStr. Numbered values left over from a longer list
// are deleted. The list belongs to the caller. A numbered value that is not a string reads as an empty
// line.
class TRegStrings : public TRegItem<>
{
public:
    // Raises ERegistry when the name holds no placeholder and rfAsMultiStr is not given.
    TRegStrings(const QString &name, QStringList &strings, TRegFlags flags,
                std::unique_ptr<TRegItem<>> next = {});

    void TakeSync() override { FSync = *FStrings; }
    bool IsSynced() const override { return FIsSync && FSync == *FStrings; }
    bool IsDefault() const override { return FStrings->isEmpty(); }
    void Write(TRegistry &reg, TRegFlags) override { WriteStrings(reg, *FStrings, IsHomeRoot() && FIsSync); }
    void Read(TRegistry &reg, TRegFlags) override { *FStrings = ReadStrings(reg); }
    std::any ReadAsValue(TRegistry &reg) override { return ReadStrings(reg); }
    void WriteAsValue(TRegistry &reg, const std::any &value) override;

private:
    // useSync: leave out the lines that the sync copy holds with the same number, since the registry
    // already holds them.
    void WriteStrings(TRegistry &reg, const QStringList &lines, bool useSync);
    QStringList ReadStrings(TRegistry &reg);
    // The numbered lines as they are written: without empty lines under rfNoBlanks.
    QStringList Numbered(const QStringList &lines) const;

    QStringList *FStrings;
    QStringList FSync;
};

[[noreturn]] void RaiseListIndexError(int index);
[[noreturn]] void RaiseNoArray(const QString &name);

// Access to the caller's array variable for TRegArray.
template <class T>
class TArrayHelp
{
public:
    virtual ~TArrayHelp() = default;
    virtual T *GetItem(int index) = 0;
    virtual void SetLen(int count) = 0;
    virtual int Count() const = 0;
};

// Over a dynamic array (std::vector); an index outside raises the range error.
template <class T>
class TDynArray : public TArrayHelp<T>
{
public:
    explicit TDynArray(std::vector<T> &array) : m_array(array) {}
    T *GetItem(int index) override
    {
        Check(index);
        return &m_array[std::size_t(index)];
    }
    void SetLen(int count) override { m_array.resize(std::size_t(count)); }
    int Count() const override { return int(m_array.size()); }

private:
    void Check(int index) const
    {
        if (index < 0 || index >= Count())
            throw ERangeError();
    }
    std::vector<T> &m_array;
};

// Over a static array of a fixed element count. GetItem beyond the end raises ERegistryException
// "Listenindex außerhalb des gültigen Bereichs (index)"; SetLen empties
// every element.
template <class T>
class TStatArray : public TArrayHelp<T>
{
public:
    TStatArray(T *array, int count) : m_array(array), m_count(count) {}
    T *GetItem(int index) override
    {
        if (index < 0 || index >= m_count)
            RaiseListIndexError(index);
        return m_array + index;
    }
    void SetLen(int) override
    {
        for (int i = 0; i < m_count; ++i)
            m_array[i] = T();
    }
    int Count() const override { return m_count; }

private:
    T *m_array;
    int m_count;
};

namespace RegListDetail {

template <class TArr>
struct ArrayKind
{
    static constexpr bool IsArray = false;
};
template <class T, std::size_t N>
struct ArrayKind<std::array<T, N>>
{
    static constexpr bool IsArray = true;
    static std::unique_ptr<TArrayHelp<T>> Help(std::array<T, N> &array)
    {
        return std::make_unique<TStatArray<T>>(array.data(), int(N));
    }
};
template <class T, std::size_t N>
struct ArrayKind<T[N]>
{
    static constexpr bool IsArray = true;
    static std::unique_ptr<TArrayHelp<T>> Help(T (&array)[N])
    {
        return std::make_unique<TStatArray<T>>(array, int(N));
    }
};
template <class T>
struct ArrayKind<std::vector<T>>
{
    static constexpr bool IsArray = true;
    static std::unique_ptr<TArrayHelp<T>> Help(std::vector<T> &array)
    {
        return std::make_unique<TDynArray<T>>(array);
    }
};

} // namespace RegListDetail

// An array variable (std::array, a C array or std::vector of T) bound to numbered values, one per element,
// each stored by the handler of T. Numbered values beyond the array are deleted on writing; reading
// takes the values from number 0 up to the first gap.
template <class TArr, class T>
class TRegArray : public TRegItem<T>
{
    using Base = TRegItem<T>;

public:
    // Raises ERegistry when the name holds no placeholder, "name ist kein Array" for another TArr.
    TRegArray(const QString &name, TArr &data, TRegFlags flags, std::unique_ptr<TRegItem<>> next = {})
        : Base(name, T(), flags, std::move(next))
    {
        TRegItem<>::CheckIndexName(name);
        if constexpr (RegListDetail::ArrayKind<TArr>::IsArray)
            FArray = RegListDetail::ArrayKind<TArr>::Help(data);
        else
            RaiseNoArray(name);
    }

    void TakeSync() override { FStore = Elements(); }
    void Write(TRegistry &reg, TRegFlags) override { WriteElements(reg, Elements()); }
    void Read(TRegistry &reg, TRegFlags) override
    {
        const int count = CountValues(reg);
        FArray->SetLen(count);
        for (int i = 0; i < count; ++i)
            *FArray->GetItem(i) = ReadElement(reg, i);
    }
    void Default() override { FArray->SetLen(0); }
    bool IsUnchanged() const override
    {
        const std::vector<T> elements = Elements();
        if (elements.empty() && FStore.empty())
            return true;
        return this->FIsSync && FStore == elements;
    }
    bool EqualsDefault() const override { return false; }
    std::any ReadAsValue(TRegistry &reg) override
    {
        std::vector<T> elements(std::size_t(CountValues(reg)));
        for (std::size_t i = 0; i < elements.size(); ++i)
            elements[i] = ReadElement(reg, int(i));
        return elements;
    }
    void WriteAsValue(TRegistry &reg, const std::any &value) override
    {
        const auto *elements = std::any_cast<std::vector<T>>(&value);
        if (!elements)
            RaiseInvalidCast();
        WriteElements(reg, *elements);
    }

private:
    std::vector<T> Elements() const
    {
        std::vector<T> elements(std::size_t(FArray->Count()));
        for (std::size_t i = 0; i < elements.size(); ++i)
            elements[i] = *FArray->GetItem(int(i));
        return elements;
    }
    int CountValues(TRegistry &reg)
    {
        int count = 0;
        while (reg.ValueExists(this->IndexName(count)))
            ++count;
        return count;
    }
    T ReadElement(TRegistry &reg, int index)
    {
        return this->FRegHandler->Read(reg, this->IndexName(index), this->FDefault);
    }
    void WriteElements(TRegistry &reg, const std::vector<T> &elements)
    {
        for (std::size_t i = 0; i < elements.size(); ++i)
            this->FRegHandler->Write(reg, this->IndexName(int(i)), elements[i]);
        for (int i = int(elements.size()); reg.DeleteValue(this->IndexName(i)); ++i) {
        }
    }

    std::unique_ptr<TArrayHelp<T>> FArray;
    std::vector<T> FStore;
};
