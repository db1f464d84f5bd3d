/*
 * Implements the exception root with its optional stack record, and helpers that read message,
 * cause and class name from foreign exceptions as well. The stack hooks are one atomic pointer
 * shared by all threads: the constructor uses it to record addresses, StackTrace() to turn them
 * into text. Causes are followed through Inner(), which derived classes override.
 */
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

std::atomic<const Exception::TStackHooks *> StackHooks{nullptr};

// StackAddresses() returns a reference, so the empty answer needs an object that outlives the
// call.
const TAddresses NoAddresses;

} // namespace

// m_what is made from m_message because the parameter has been moved from by then; this relies on
// m_message being declared first.
Exception::Exception(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8())
{
    // The acquire pairs with the release in SetStackHooks(), so a thread that sees the pointer
    // also sees the filled hook table. The table must stay alive while it can still be in use.
    if (const TStackHooks *hooks = StackHooks.load(std::memory_order_acquire)) {
        auto stack = std::make_shared<TAddresses>();
        hooks->Capture(*stack, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
        m_stack = std::move(stack);
    }
}

Exception::~Exception() = default;

void Exception::SetStackHooks(const TStackHooks *hooks)
{
    StackHooks.store(hooks, std::memory_order_release);
}

const TAddresses &Exception::StackAddresses() const
{
    // The recursion goes down the chain of causes, so the deepest recorded stack wins. With A
    // raised for B and B for C, A gives C's stack, or B's if C has none.
    if (const auto *inner = dynamic_cast<const Exception *>(Inner())) {
        const TAddresses &innerStack = inner->StackAddresses();
        if (!innerStack.empty())
            return innerStack;
    }
    return m_stack ? *m_stack : NoAddresses;
}

QString Exception::StackTrace() const
{
    const TAddresses &addresses = StackAddresses();
    const TStackHooks *hooks = StackHooks.load(std::memory_order_acquire);
    // Tracing may have been switched off since the stack was recorded; without hooks nothing can
    // format the addresses.
    if (addresses.empty() || !hooks)
        return QString();
    return hooks->Text(addresses);
}

const std::exception *ExceptionOf(const std::exception_ptr &error)
{
    if (!error)
        return nullptr;
    // Rethrowing hands out the very object that error keeps alive, not a copy.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return &e;
    } catch (...) {
        return nullptr;
    }
}

QString ExceptionMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

const std::exception *InnerOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->Inner();
    // A cross cast: the object thrown by std::throw_with_nested derives from both the original
    // type and std::nested_exception.
    if (const auto *nested = dynamic_cast<const std::nested_exception *>(&error))
        return ExceptionOf(nested->nested_ptr());
    return nullptr;
}

namespace {

QString TypeName(const std::type_info *type)
{
    if (!type)
        return QString();
    int status = 0;
    char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // A name that cannot be demangled is given in its raw form; name is then null, which free()
    // accepts.
    const QString result = QString::fromUtf8(status == 0 && name ? name : type->name());
    std::free(name);
    return result;
}

} // namespace

QString ExceptionClassName(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    if (const std::exception *object = ExceptionOf(error))
        return ExceptionClassName(*object);
    // Reached for thrown values that are no std::exception, such as an int; the type is read from
    // the exception pointer itself.
    return TypeName(error.__cxa_exception_type());
}

QString ExceptionClassName(const std::exception &error)
{
    // typeid on a reference to a polymorphic type gives the type of the actual object, not
    // std::exception.
    return TypeName(&typeid(error));
}

void Exception::setMessage(const QString &message)
{
    // Both forms change together, so message() and what() agree; a pointer taken from what()
    // earlier may no longer be valid.
    m_message = message;
    m_what = message.toUtf8();
}

ERangeError::ERangeError()
    : Exception(QCoreApplication::translate("Exceptions", "Fehler bei Bereichsprüfung"))
{}

EIntOverflow::EIntOverflow() : Exception(QCoreApplication::translate("Exceptions", "Integer-Überlauf"))
{}

EInvalidOp::EInvalidOp()
    : Exception(QCoreApplication::translate("Exceptions", "Ungültige Gleitkommaoperation"))
{}

EZeroDivide::EZeroDivide()
    : Exception(QCoreApplication::translate("Exceptions", "Gleitkommadivision durch Null"))
{}

EReadError::EReadError() : Exception(QCoreApplication::translate("Exceptions", "Stream-Lesefehler"))
{}

EWriteError::EWriteError() : Exception(QCoreApplication::translate("Exceptions", "Stream-Schreibfehler"))
{}

EListError EListError::Duplicate(const QString &key)
{
    if (key.isEmpty())
        return EListError(QCoreApplication::translate("Exceptions", "Doppelte Einträge sind nicht zulässig"));
    return EListError(
        QCoreApplication::translate("Exceptions", "Doppelter Eintrag \"%1\" ist nicht zulässig").arg(key));
}
