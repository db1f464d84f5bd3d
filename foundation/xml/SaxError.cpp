/*
 * Turns the failures of an XML parse into ESaxError. ParseDocument runs the reader with a
 * TErrorHandler that keeps the first fault, holds back whatever is thrown meanwhile, and lets
 * Raise decide what the caller sees. RaiseForeignRoot covers a well-formed document with the wrong
 * root.
 */
#include "foundation/xml/SaxError.h"

#include "foundation/xml/SaxReader.h"

#include <QCoreApplication>

ESaxError::ESaxError(const QString &message, int code, std::exception_ptr inner)
    : Exception(message), m_code(code), m_inner(std::move(inner))
{}

const std::exception *ESaxError::Inner() const
{
    return ExceptionOf(m_inner);
}

QString ESaxError::innerMessage() const
{
    const std::exception *inner = Inner();
    return inner ? ExceptionMessage(*inner) : QString();
}

TErrorHandler::TErrorHandler(const QString &name) : FName(name)
{}

void TErrorHandler::error(const TSAXParseError &fault)
{
    // A recoverable error counts too: the parser goes on after it, but Raise still fails the
    // document at the end.
    Store(fault);
}

void TErrorHandler::fatalError(const TSAXParseError &fault)
{
    Store(fault);
}

// The first fault is the cause; what the parser says after it is mostly a consequence.
void TErrorHandler::Store(const TSAXParseError &fault)
{
    if (m_hasError)
        return;
    m_fault = fault;
    m_hasError = true;
}

void TErrorHandler::Raise(const std::exception_ptr &kept) const
{
    if (m_hasError) {
        // This arg() fills all places in one pass, so a "%1" inside a file name or parser message
        // stays plain text.
        const QString message =
            FName.isEmpty()
                ? QCoreApplication::translate("SaxError",
                                              "Das Dokument enthält in Zeile %1 und Spalte %2 den Fehler: %3")
                      .arg(QString::number(m_fault.line), QString::number(m_fault.column), m_fault.message)
                : QCoreApplication::translate(
                      "SaxError", "Die Datei \"%1\" enthält in Zeile %2 und Spalte %3 den Fehler: %4")
                      .arg(FName, QString::number(m_fault.line), QString::number(m_fault.column),
                           m_fault.message);
        throw ESaxError(message, m_fault.code);
    }
    if (kept)
        throw ESaxError(QCoreApplication::translate("SaxError", "Fehler in SAX"), ESaxError::SaxUnexpected,
                        kept);
}

void RaiseForeignRoot(const QString &name, const QString &root)
{
    const QString message =
        name.isEmpty()
            ? QCoreApplication::translate("SaxError", "Das Dokument gehört nicht zu diesem Format: sein "
                                                      "Wurzelelement heißt \"%1\".")
                  .arg(root)
            : QCoreApplication::translate("SaxError", "Die Datei \"%1\" gehört nicht zu diesem Format: ihr "
                                                      "Wurzelelement heißt \"%2\".")
                  .arg(name, root);
    throw ESaxError(message, ESaxError::SaxForeignRoot);
}

void ParseDocument(TVBSAXContentHandler &content, QIODevice &source, const QString &name)
{
    TErrorHandler errors(name);
    TSAXReader reader(content, errors);
    std::exception_ptr kept;
    try {
        // The result can be ignored: before the reader answers false it has reported a fault to
        // errors.
        reader.parse(source);
    } catch (...) {
        kept = std::current_exception();
    }
    errors.Raise(kept);
}
