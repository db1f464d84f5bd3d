#pragma once

#include <QString>

namespace Markdown {

class TElement;

// An attribute of an element; one with an empty value or without an attribute name is not written.
class TAttribute
{
public:
    explicit TAttribute(const QString &Value = QString()) : FValue(Value) {}
    virtual ~TAttribute() = default;
    TAttribute(const TAttribute &) = delete;
    TAttribute &operator=(const TAttribute &) = delete;

    // The XML attribute name; empty for command attributes.
    virtual QString AttrName() const = 0;
    virtual void Assign(const TAttribute *Source);
    // What the attribute does to its element when the element is closed.
    virtual void Execute(TElement *Element);
    // A new attribute of the same class without value.
    virtual TAttribute *NewInstance() const = 0;

    // A new instance of the same class with Assign from this one.
    TAttribute *CopyAttribute() const;
    const QString &Value() const { return FValue; }
    void SetValue(const QString &Value) { FValue = Value; }

protected:
    QString FValue;
};

template <class Self, class Base>
class TAttributeOf : public Base
{
public:
    using Base::Base;
    TAttribute *NewInstance() const override { return new Self(); }
};

// A command to the converter, not written.
class TCmdAttr : public TAttributeOf<TCmdAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class TIdAttr : public TAttributeOf<TIdAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class TClassAttr : public TAttributeOf<TClassAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class TTitleAttr : public TAttributeOf<TTitleAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class THrefAttr : public TAttributeOf<THrefAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class TSrcAttr : public TAttributeOf<TSrcAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class TAltAttr : public TAttributeOf<TAltAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

class TRoleAttr : public TAttributeOf<TRoleAttr, TAttribute>
{
public:
    using TAttributeOf::TAttributeOf;
    QString AttrName() const override;
};

// An attribute of any name.
class TAnyAttr : public TAttributeOf<TAnyAttr, TAttribute>
{
public:
    TAnyAttr() = default;
    TAnyAttr(const QString &Name, const QString &Value);
    QString AttrName() const override;
    void Assign(const TAttribute *Source) override;

protected:
    QString FAttrName;
};

} // namespace Markdown
