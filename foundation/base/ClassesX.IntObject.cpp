/*
 * Supplies the lifetime signal behind the interface handles and the default answers of the base
 * objects. Each object creates a life record when constructed and marks it lost when destroyed.
 * Handles share that record, so they can still read it once the object is gone, and they report
 * the loss through RaiseLost.
 */
#include "foundation/base/ClassesX.IntObject.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cxxabi.h>

namespace {

// The class's own name without namespaces, as the message shows it.
QString className(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails the pointer is null, so the raw name is used; free accepts null.
    QString name = QString::fromUtf8(status == 0 ? demangled : type.name());
    std::free(demangled);
    // A template name stays whole: cutting a::L<b::X> at its last :: would leave X>.
    if (!name.contains(u'<'))
        name = name.section(QStringLiteral("::"), -1);
    return name;
}

} // namespace

void IntObjectDetail::RaiseLost(const std::type_info *type)
{
    if (!type)
        throw Exception(QCoreApplication::translate("ClassesX", "Interface ist nicht zugewiesen"));
    throw Exception(
        QCoreApplication::translate("ClassesX", "Interface für %1 nicht mehr gültig").arg(className(*type)));
}

TNoRefCountIntObject::TNoRefCountIntObject() : FLife(std::make_shared<IntObjectDetail::TLife>())
{}

TNoRefCountIntObject::~TNoRefCountIntObject()
{
    // The release store pairs with the acquire loads in TIntRef.
    FLife->lost.store(true, std::memory_order_release);
}

void TNoRefCountIntObject::Release()
{
    delete this;
}

HRESULT TNoRefCountDispObject::GetIDsOfNames(const QStringList &, QList<int> &)
{
    return E_NOTIMPL;
}

HRESULT TNoRefCountDispObject::GetTypeInfo(int, QVariant &)
{
    return E_NOTIMPL;
}

HRESULT TNoRefCountDispObject::GetTypeInfoCount(int &)
{
    return E_NOTIMPL;
}

HRESULT TNoRefCountDispObject::Invoke(int, const QVariantList &, QVariant &)
{
    return E_NOTIMPL;
}

void TTextObject::SetText(const QString &)
{}

QString TTextObject::GetText()
{
    return QString();
}

bool TTextObject::GetValid()
{
    return true;
}
