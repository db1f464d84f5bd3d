/*
 * Supplies the XML name of each attribute class and the copying they share. CopyAttribute asks the
 * object for an empty instance of its own class and lets the virtual Assign fill it, so a class
 * with data beyond the value has to extend Assign.
 */
#include "templateproc/markdown/Md.Attribute.h"

namespace Markdown {

void TAttribute::Assign(const TAttribute *Source)
{
    FValue = Source->FValue;
}

void TAttribute::Execute(TElement *)
{}

TAttribute *TAttribute::CopyAttribute() const
{
    TAttribute *copy = NewInstance();
    copy->Assign(this);
    return copy;
}

QString TCmdAttr::AttrName() const
{
    return QString();
}

QString TIdAttr::AttrName() const
{
    return QStringLiteral("id");
}

QString TClassAttr::AttrName() const
{
    return QStringLiteral("class");
}

QString TTitleAttr::AttrName() const
{
    return QStringLiteral("title");
}

QString THrefAttr::AttrName() const
{
    return QStringLiteral("href");
}

QString TSrcAttr::AttrName() const
{
    return QStringLiteral("src");
}

QString TAltAttr::AttrName() const
{
    return QStringLiteral("alt");
}

QString TRoleAttr::AttrName() const
{
    return QStringLiteral("role");
}

TAnyAttr::TAnyAttr(const QString &Name, const QString &Value) : FAttrName(Name)
{
    FValue = Value;
}

QString TAnyAttr::AttrName() const
{
    return FAttrName;
}

void TAnyAttr::Assign(const TAttribute *Source)
{
    TAttribute::Assign(Source);
    // With a source of another class the cast gives null: the value is taken over, the name stays.
    if (const auto *source = dynamic_cast<const TAnyAttr *>(Source))
        FAttrName = source->FAttrName;
}

} // namespace Markdown
