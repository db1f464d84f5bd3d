#pragma once

#include "foundation/registry/RegComp.h"
#include "foundation/registry/RegistryHandler.h"

#include <QBitArray>
#include <any>
#include <memory>

template <class T = void>
class TRegItem;

// Base of the items of a registry tree: one registry value (or, for list items, a numbered set of
// values) of the key of its node, bound to a variable of the program. An item owns its successor in
// the node's chain; the node owns the first item. Declared once, operated on by the node's operations.
template <>
class TRegItem<void> : public TRegComp
{
public:
    // name: the value name, or a pattern with one integer placeholder (%d) for numbered values; the
    // empty name is the key's default value. Raises ERegistry "Flags bei Item (...) nicht erlaubt" for
    // the node-only flags.
    TRegItem(const QString &name, TRegFlags flags, std::unique_ptr<TRegItem<>> next);

    int GetDefaultMode() const override;
    bool IsHomeRoot() const override;

    // The value name, or the pattern of numbered values.
    QString Name() const { return FName; }
    // The value name of element number index.
    QString IndexName(int index) const;
    void SetName(const QString &name) { FName = name; }
    TRegItem<> *Next() const { return FNext.get(); }
    TRegNode *Owner() const { return FOwner; }
    int BitSize() const { return FBitSize; }

    void Cancel() { FFlags.Include(rfDisabled); }
    void Remove() { FFlags.Include(rfRemove); }
    // Frees the items after this one that are marked for removal, keeping the items behind them, and
    // answers whether this item itself is marked; its holder then unlinks it the same way.
    bool Clean();
    // Sets the owner of this item and of all items after it.
    virtual void SetOwner(TRegNode *owner);
    // Raises ERegistry when the name holds no integer placeholder.
    static void CheckIndexName(const QString &name);

    // Chain walks of the node operations, from this item to the end of the chain.
    void WriteList(TRegistry &reg, TRegFlags activeSwitches);
    void ReadList(TRegistry &reg, TRegFlags activeSwitches);
    void PrepareList(TRegFlags activeSwitches, bool takeSync);
    bool NeedsWrite(TRegFlags activeSwitches);
    void ResetChanged();

    // Single-item steps.
    void MarkSynced();
    void MarkUnsynced() { FIsSync = false; }
    bool IsChanged();
    // Whether the item takes part in reading and in applying defaults.
    bool Readable(TRegFlags activeSwitches) const;
    // Whether the item is written, cleared, stored and restored at all.
    bool Writable(TRegFlags activeSwitches) const;
    bool Storable() const;

    virtual void WriteValue(TRegistry &) {}
    virtual void ReadValue(TRegistry &) {}
    virtual void LoadDefault() {}
    virtual void StoreDefault() {}
    virtual void TakeSync() { FIsSync = false; }
    virtual bool IsSynced() const { return false; }
    virtual bool IsDefault() const { return false; }
    virtual void DoWriteValue(TRegistry &, const std::any &) {}
    virtual std::any DoReadValue(TRegistry &) { return {}; }
    virtual void SetBits(quint64) {}
    virtual quint64 GetBits() { return 0; }
    virtual void AfterSetValue() {}
    virtual void BeforeGetValue() const {}
    virtual void Write(TRegistry &reg, TRegFlags) { WriteValue(reg); }
    virtual void Read(TRegistry &reg, TRegFlags) { ReadValue(reg); }
    // Deletes the value of the current name; answers whether it existed.
    virtual bool Delete(TRegistry &reg) { return reg.DeleteValue(Name()); }
    virtual void Default();
    virtual bool IsUnchanged() const { return IsSynced(); }
    virtual bool EqualsDefault() const { return IsDefault(); }
    virtual void Sync() { TakeSync(); }
    virtual std::any ReadAsValue(TRegistry &reg) { return DoReadValue(reg); }
    virtual void WriteAsValue(TRegistry &reg, const std::any &value) { DoWriteValue(reg, value); }
    virtual void PackBits(QBitArray &bits, int &position);
    virtual void UnpackBits(const QBitArray &bits, int &position);

protected:
    friend class TRegNode;
    [[noreturn]] void RaiseNullPointer() const;

    QString FName;
    bool FIsEqual = false;
    bool FIsEqVal = false;
    std::unique_ptr<TRegItem<>> FNext;
    int FBitSize = 0;
    bool FIsSync = false;
};

// Formats a value-name pattern with one integer placeholder (%d, with optional width, zero padding or
// precision) without interpreting anything else in it.
QString FormatIndexName(const QString &pattern, int index);

// The storage kind chosen by the flags; raises ERegistry "invalid Flags" for contradicting ones.
TRegTypeDef StorageKind(TRegFlags flags);

[[noreturn]] void RaiseInvalidCast();

// An item bound to a variable of type T, with a default; reads and writes through the handler of T
// and the storage kind of its flags. The variable stays the caller's and must outlive the item.
template <class T>
class TRegItem : public TRegItem<>
{
public:
    TRegItem(const QString &name, T &data, const T &dflt, TRegFlags flags,
             std::unique_ptr<TRegItem<>> next = {})
        : TRegItem(name, dflt, flags, std::move(next))
    {
        FData = &data;
    }

    T Value() const { return GetValue(); }
    const T &DefaultValue() const { return FDefault; }

    void WriteValue(TRegistry &reg) override { FRegHandler->Write(reg, Name(), Value()); }
    void ReadValue(TRegistry &reg) override { SetValue(FRegHandler->Read(reg, Name(), FDefault)); }
    void LoadDefault() override { SetValue(FDefault); }
    void StoreDefault() override { FDefault = GetValue(); }
    void TakeSync() override { FSync = GetValue(); }
    bool IsSynced() const override { return FIsSync && FSync == GetValue(); }
    bool IsDefault() const override { return FDefault == GetValue(); }
    void DoWriteValue(TRegistry &reg, const std::any &value) override
    {
        const T *typed = std::any_cast<T>(&value);
        if (!typed)
            RaiseInvalidCast();
        FRegHandler->Write(reg, Name(), *typed);
    }
    std::any DoReadValue(TRegistry &reg) override { return FRegHandler->Read(reg, Name(), FDefault); }
    void SetBits(quint64 bits) override
    {
        if (!FData)
            RaiseNullPointer();
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            *FData = RegHandlerDetail::OrdinalFrom<T>(qint64(bits));
        AfterSetValue();
    }
    quint64 GetBits() override
    {
        if (!FData)
            RaiseNullPointer();
        BeforeGetValue();
        if constexpr (std::is_same_v<T, bool>) {
            return *FData ? 1 : 0;
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            using U = std::make_unsigned_t<typename RegHandlerDetail::OrdinalBase<T>::type>;
            return quint64(U(RegHandlerDetail::OrdinalValue(*FData)));
        } else {
            return 0;
        }
    }

    virtual void SetValue(const T &value)
    {
        if (!FData)
            RaiseNullPointer();
        *FData = value;
        AfterSetValue();
    }
    virtual T GetValue() const
    {
        if (!FData)
            RaiseNullPointer();
        BeforeGetValue();
        return *FData;
    }

protected:
    // For items that bind their variable later (the elements of an array item).
    TRegItem(const QString &name, const T &dflt, TRegFlags flags, std::unique_ptr<TRegItem<>> next)
        : TRegItem<>(name, flags, std::move(next)), FDefault(dflt), FSync(dflt),
          FRegHandler(TRegistryHandler<T>::Default(StorageKind(flags)))
    {
        FBitSize = std::is_same_v<T, bool> ? 1 : int(8 * sizeof(T));
    }

    T FDefault;
    T FSync;
    T *FData = nullptr;
    TRegistryHandlerRef<T> FRegHandler;
};
