#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// Code addresses of a call stack, the innermost frame first.
using TAddresses = std::vector<std::uint64_t>;

// Root of every exception the project raises. The message is the German user text; what() gives it as
// UTF-8 for code that only knows std::exception.
//
// While stack tracing is on (foundation/diagnostics/StackTrace), every exception records the call
// stack where it was made; copies share the record.
class Exception : public std::exception
{
public:
    // Not inlined: the stack capture finds where it was called from by its return address.
    [[gnu::noinline]] explicit Exception(QString message);
    ~Exception() override;

    const QString &message() const noexcept { return m_message; }
    void setMessage(const QString &message);
    const char *what() const noexcept override { return m_what.constData(); }

    // The exception this one was raised for; nullptr when there is none.
    virtual const std::exception *Inner() const { return nullptr; }
    // The error number of a failed input or output (of the system, a library or a format); 0 for
    // other failures.
    virtual int ErrorCode() const { return 0; }

    // The recorded call stack. When an inner exception has one, that one is given instead: it shows
    // where the first failure happened. Empty while stack tracing is off.
    const TAddresses &StackAddresses() const;
    // StackAddresses() as text in the form stack tracing is set to; empty without addresses.
    QString StackTrace() const;

    // What stack tracing installs: Capture records the stack of a new exception from the frame that
    // returns to caller on, Text turns addresses into the trace's text. nullptr switches off.
    struct TStackHooks
    {
        void (*Capture)(TAddresses &addresses, std::uint64_t caller);
        QString (*Text)(const TAddresses &addresses);
    };
    static void SetStackHooks(const TStackHooks *hooks);

private:
    QString m_message;
    QByteArray m_what;
    std::shared_ptr<const TAddresses> m_stack;
};

// The exception held by error, as long as error lives; nullptr for an empty one or one that is no
// std::exception.
const std::exception *ExceptionOf(const std::exception_ptr &error);
// The message of any exception: the German text of ours, what() of others.
QString ExceptionMessage(const std::exception &error);
// The exception error was raised for: Exception::Inner() of ours, the nested one of a
// std::nested_exception; nullptr when there is none.
const std::exception *InnerOf(const std::exception &error);
// The class name of what error holds ("EMorvellant", "std::runtime_error", "int"); empty for none.
QString ExceptionClassName(const std::exception_ptr &error);
QString ExceptionClassName(const std::exception &error);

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
