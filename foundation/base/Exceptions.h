#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// Root of every exception the project raises. The message is the German user text; what() gives it as
// UTF-8 for code that only knows std::exception.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString &message() const noexcept { return m_message; }
    void setMessage(const QString &message);
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The class library's standard errors that design texts name as the failure of an operation.
class ERangeError : public Exception
{
public:
    ERangeError();
    using Exception::Exception;
};

class EIntOverflow : public Exception
{
public:
    EIntOverflow();
    using Exception::Exception;
};

class EInvalidOp : public Exception
{
public:
    EInvalidOp();
    using Exception::Exception;
};

class EZeroDivide : public Exception
{
public:
    EZeroDivide();
    using Exception::Exception;
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
