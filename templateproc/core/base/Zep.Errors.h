#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/base/HResult.h"

#include <QStringList>

#include <exception>
#include <vector>

// Every failure of the template processor. Each class answers its result code of the automation
// interface through ErrorCode (an HRESULT). An error raised for another one keeps it as inner error and
// takes the inner message, and the inner details when the inner error is one of these, into its
// Details, below the details given at construction.
class EZelError : public Exception
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040201u);

    explicit EZelError(const QString &message, std::exception_ptr inner = nullptr);
    // The message, then the detail as first detail line.
    EZelError(const QString &message, const QString &detail, std::exception_ptr inner = nullptr);

    // Appends the text as one line; an empty text is ignored.
    void AddDetail(const QString &text);
    void AddDetails(const QStringList &lines);
    const QStringList &Details() const { return FDetails; }

    int ErrorCode() const override { return Code; }
    const std::exception *Inner() const override { return ExceptionOf(FInner); }
    const std::exception_ptr &InnerException() const { return FInner; }

protected:
    QStringList FDetails;

private:
    void TakeInner();

    std::exception_ptr FInner;
};

// Raised around another error: carries the inner message as its own and the inner details as its
// details; "Error" without an inner error.
class EOuterError : public EZelError
{
public:
    explicit EOuterError(std::exception_ptr inner);
};

// The summary of a run that had errors.
class ETotalErr : public EZelError
{
public:
    using EZelError::EZelError;
};

// "Datei ist MS-Office Dokument"
class EIsMsoErr : public EZelError
{
public:
    EIsMsoErr();
};

// "Vorlage fehlt"
class EZelMiss : public EZelError
{
public:
    EZelMiss();
};

// "Datei wurde vom Plugin abgelehnt"
class EZelDecline : public EZelError
{
public:
    EZelDecline();
};

// A template without any rules; the message names the file when there is one.
class EZelEmpty : public EZelError
{
public:
    explicit EZelEmpty(const QString &templateFile);
};

// One fault the parser reported, with its place in the text (1-based; 0 when the parser gave none).
struct TDomParseFault
{
    QString Reason;
    int Line = 0;
    int Column = 0;
};

// Why the last load of a document failed.
struct TDomParseError
{
    bool Failed = false;
    bool NotFound = false; // the file, resource or URL does not exist
    QString Reason;        // the first fault's reason as the parser gave it
    std::vector<TDomParseFault> Faults;
};

// A document that could not be parsed or loaded. kind names the document in the message
// ("Vorlagendatei", "Vorlage", "Einfüge-Datei", "Quell-Datei", "Transformation"); each fault of the
// parser becomes a detail line with its line and column.
class EDomError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040202u);
    EDomError(const TDomParseError &error, const QString &kind, const QString &fileName);
    int ErrorCode() const override { return Code; }
};

// A value text of a rule parameter that could not be evaluated; Reason is the message of the cause.
class EValError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040207u);
    EValError(const QString &value, const QString &param, std::exception_ptr inner);
    int ErrorCode() const override { return Code; }
    const QString &Value() const { return FValue; }
    const QString &Reason() const { return FReason; }
    const QString &Param() const { return FParam; }

private:
    QString FValue;
    QString FReason;
    QString FParam;
};

// A data source that could not be imported.
class EImportError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040203u);
    using EZelError::EZelError;
    int ErrorCode() const override { return Code; }
};

// A rule used wrongly in a template.
class ERuleError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040204u);
    using EZelError::EZelError;
    int ErrorCode() const override { return Code; }
};

// A processor plug-in failed.
class EPluginError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040208u);
    using EZelError::EZelError;
    int ErrorCode() const override { return Code; }
};

// "Abbruch durch Benutzer"
class EZelAbort : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040209u);
    EZelAbort();
    int ErrorCode() const override { return Code; }
};
