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

// A list or dictionary refused an entry it already holds.
class EListError : public Exception
{
public:
    using Exception::Exception;
    // The error of a dictionary asked to add a key it holds already; key may be empty when it has no text.
    static EListError Duplicate(const QString &key = QString());
};

// Reading from or writing to a stream failed or ended early.
class EReadError : public Exception
{
public:
    EReadError();
    using Exception::Exception;
};

class EWriteError : public Exception
{
public:
    EWriteError();
    using Exception::Exception;
};
