#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxHandlers.h"

#include <exception>

class QIODevice;

// A failed read or update of an XML document. The code is the parser's error code for a fault of the
// document, SaxUnexpected for an exception raised by the program while it handled the document; that
// exception is kept as the inner one. SaxForeignRoot: the document is well-formed but its root is not
// the format's.
class ESaxError : public Exception
{
public:
    static constexpr int SaxUnexpected = static_cast<int>(0x8000FFFFu);
    static constexpr int SaxForeignRoot = static_cast<int>(0x8000FFFEu);

    ESaxError(const QString &message, int code, std::exception_ptr inner = nullptr);

    int code() const { return m_code; }
    int ErrorCode() const override { return m_code; }
    const std::exception_ptr &inner() const { return m_inner; }
    const std::exception *Inner() const override;
    // The message of the inner exception, empty without one.
    QString innerMessage() const;

private:
    int m_code;
    std::exception_ptr m_inner;
};

// Keeps the first fault the parser reports for the document Name and turns the outcome of a parse
// into the exception its caller sees (Raise).
class TErrorHandler : public TVBSAXErrorHandler
{
public:
    explicit TErrorHandler(const QString &name);

    void error(const TSAXParseError &fault) override;
    void fatalError(const TSAXParseError &fault) override;

    bool HasError() const { return m_hasError; }
    // Raises the stored fault with its position; else the kept exception as the inner one of
    // "Fehler in SAX". Does nothing when neither is there.
    void Raise(const std::exception_ptr &kept) const;

private:
    void Store(const TSAXParseError &fault);

    QString FName;
    TSAXParseError m_fault;
    bool m_hasError = false;
};

// Raises the error of the document Name (may be empty) whose root element Root is not the format's.
[[noreturn]] void RaiseForeignRoot(const QString &name, const QString &root);

// Parses the device to its end through content; a fault of the document or an exception of content
// is raised as ESaxError (TErrorHandler::Raise) after the parser was released.
void ParseDocument(TVBSAXContentHandler &content, QIODevice &source, const QString &name);
