#pragma once

#include "foundation/base/HResult.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <typeinfo>

// Objects that hand out interfaces without reference counting. Every such object has one owner (normally
// a std::unique_ptr) that frees it; holders of its interfaces only borrow and clear their references
// before the owner frees the object. The references are TIntRef handles: a handle notices when the
// object is gone and raises "Interface für <class> nicht mehr gültig" on any use and on an explicit
// release (reset), instead of touching freed memory. A handle that is simply destroyed while its object
// is gone cannot raise (C++ destructors must not throw) and ends silently.
// The lost mark is atomic, but a handle does not keep its object alive: one thread freeing an object that
// another thread is using through a handle is still a fault of the caller.

// Frees the object behind it; for objects owned through this interface only.
class IFreeInstance
{
public:
    virtual void Release() = 0;

protected:
    ~IFreeInstance() = default;
};

namespace IntObjectDetail {
struct TLife
{
    std::atomic<bool> lost{false};
};
// "Interface für <class> nicht mehr gültig", or the error of an empty handle when type is null.
[[noreturn]] void RaiseLost(const std::type_info *type);
} // namespace IntObjectDetail

template <class I>
class TIntRef
{
public:
    TIntRef() = default;

    I *operator->() const { return Checked(); }
    I &operator*() const { return *Checked(); }
    // The interface, or nullptr for an empty handle; raises when the object is gone.
    I *get() const { return FInterface ? Checked() : nullptr; }

    explicit operator bool() const { return FInterface != nullptr; }
    // Holds an interface whose object still exists.
    bool IsValid() const { return FInterface && !FLife->lost.load(std::memory_order_acquire); }

    // Clears the handle; raises when the object was freed while the handle still held it.
    void reset()
    {
        const bool lost = FInterface && FLife->lost.load(std::memory_order_acquire);
        const std::type_info *type = FType;
        *this = TIntRef();
        if (lost)
            IntObjectDetail::RaiseLost(type);
    }

private:
    friend class TNoRefCountIntObject;

    TIntRef(I *face, std::shared_ptr<const IntObjectDetail::TLife> life, const std::type_info &type)
        : FInterface(face), FLife(std::move(life)), FType(&type)
    {}

    I *Checked() const
    {
        if (!FInterface)
            IntObjectDetail::RaiseLost(nullptr);
        if (FLife->lost.load(std::memory_order_acquire))
            IntObjectDetail::RaiseLost(FType);
        return FInterface;
    }

    I *FInterface = nullptr;
    std::shared_ptr<const IntObjectDetail::TLife> FLife;
    const std::type_info *FType = nullptr;
};

class TNoRefCountIntObject : public IFreeInstance
{
public:
    TNoRefCountIntObject();
    TNoRefCountIntObject(const TNoRefCountIntObject &) = delete;
    TNoRefCountIntObject &operator=(const TNoRefCountIntObject &) = delete;
    // Marks every handle of the object as lost.
    virtual ~TNoRefCountIntObject();

    // A handle to interface I of this object; an empty handle when the object does not implement I.
    template <class I>
    TIntRef<I> QueryInterface()
    {
        I *face = dynamic_cast<I *>(this);
        if (!face)
            return {};
        return TIntRef<I>(face, FLife, typeid(*this));
    }

    // Frees the object: only for an object whose sole owner is the caller.
    void Release() override;

private:
    std::shared_ptr<IntObjectDetail::TLife> FLife;
};

// The base of objects that also answer an automation dispatch interface; late binding is not offered,
// every dispatch operation answers E_NOTIMPL.
class TNoRefCountDispObject : public TNoRefCountIntObject
{
public:
    virtual HRESULT GetIDsOfNames(const QStringList &names, QList<int> &dispIds);
    virtual HRESULT GetTypeInfo(int index, QVariant &typeInfo);
    virtual HRESULT GetTypeInfoCount(int &count);
    virtual HRESULT Invoke(int dispId, const QVariantList &arguments, QVariant &result);
};

// A text with a validity, for example a row of a measurement table.
class IText
{
public:
    virtual void SetText(const QString &text) = 0;
    virtual QString GetText() = 0;
    virtual bool GetValid() = 0;

protected:
    ~IText() = default;
};

// IText through virtual operations of the object: the base ignores texts, answers an empty text and
// counts as valid.
class TTextObject : public TNoRefCountIntObject, public IText
{
public:
    void SetText(const QString &text) override;
    QString GetText() override;
    bool GetValid() override;
};
