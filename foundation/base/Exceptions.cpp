#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

Exception::Exception(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

Exception::~Exception() = default;

void Exception::setMessage(const QString &message)
{
    m_message = message;
    m_what = message.toUtf8();
}

ERangeError::ERangeError()
    : Exception(QCoreApplication::translate("Exceptions", "Fehler bei Bereichsprüfung"))
{
}

EIntOverflow::EIntOverflow()
    : Exception(QCoreApplication::translate("Exceptions", "Integer-Überlauf"))
{
}

EInvalidOp::EInvalidOp()
    : Exception(QCoreApplication::translate("Exceptions", "Ungültige Gleitkommaoperation"))
{
}

EZeroDivide::EZeroDivide()
    : Exception(QCoreApplication::translate("Exceptions", "Gleitkommadivision durch Null"))
{
}

EReadError::EReadError()
    : Exception(QCoreApplication::translate("Exceptions", "Stream-Lesefehler"))
{
}

EWriteError::EWriteError()
    : Exception(QCoreApplication::translate("Exceptions", "Stream-Schreibfehler"))
{
}

EListError EListError::Duplicate(const QString &key)
{
    if (key.isEmpty())
        return EListError(QCoreApplication::translate("Exceptions", "Doppelte Einträge sind nicht zulässig"));
    return EListError(
        QCoreApplication::translate("Exceptions", "Doppelter Eintrag \"%1\" ist nicht zulässig").arg(key));
}
