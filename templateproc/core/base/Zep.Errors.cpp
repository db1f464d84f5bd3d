/*
 * Builds the error messages and gathers detail lines when one error is wrapped around another. The
 * EZelError constructors store the inner error and then call TakeInner, which appends its message
 * and its details, so nested errors flatten into one list with the outermost cause first.
 * EOuterError, EDomError and EValError then rework or extend what the base constructor has
 * gathered.
 */
#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Types", text);
}

QString DomMessage(const TDomParseError &error, const QString &kind, const QString &fileName)
{
    // Tested first, so a missing document is reported as missing whatever else the error holds.
    // Passing both values in one arg call keeps a "%1" or "%2" inside a file name from being
    // replaced.
    if (error.NotFound)
        return Tr("Die %1 \"%2\" kann nicht gefunden werden").arg(kind, fileName);
    if (!fileName.isEmpty())
        return Tr("Fehler beim Parsen der %1 \"%2\"").arg(kind, fileName);
    if (!kind.isEmpty())
        return Tr("Fehler beim Parsen der %1").arg(kind);
    return Tr("Parser-Fehler");
}

} // namespace

EZelError::EZelError(const QString &message, std::exception_ptr inner)
    : Exception(message), FInner(std::move(inner))
{
    TakeInner();
}

EZelError::EZelError(const QString &message, const QString &detail, std::exception_ptr inner)
    : Exception(message), FInner(std::move(inner))
{
    // Has to precede TakeInner so that the own detail stands above the lines of the inner error.
    AddDetail(detail);
    TakeInner();
}

void EZelError::TakeInner()
{
    const std::exception *inner = Inner();
    if (!inner)
        return;
    AddDetail(ExceptionMessage(*inner));
    // One level is enough, because the inner error took in its own cause when it was built: if C
    // wraps B and B wraps A, C lists the message of B, then that of A.
    if (const auto *zel = dynamic_cast<const EZelError *>(inner))
        AddDetails(zel->Details());
}

void EZelError::AddDetail(const QString &text)
{
    if (!text.isEmpty())
        FDetails.append(text);
}

void EZelError::AddDetails(const QStringList &lines)
{
    FDetails.append(lines);
}

EOuterError::EOuterError(std::exception_ptr inner) : EZelError(QStringLiteral("Error"), std::move(inner))
{
    const std::exception *error = Inner();
    if (!error)
        return;
    // The base constructor has put the inner message first in the details, and it moves from there
    // into the message. AddDetail skipped an empty one, so removing a line in that case would lose
    // a real detail or hit an empty list.
    const QString innerMessage = ExceptionMessage(*error);
    if (!innerMessage.isEmpty())
        FDetails.removeFirst();
    setMessage(innerMessage);
}

EIsMsoErr::EIsMsoErr() : EZelError(Tr("Datei ist MS-Office Dokument"))
{}

EZelMiss::EZelMiss() : EZelError(Tr("Vorlage fehlt"))
{}

EZelDecline::EZelDecline() : EZelError(Tr("Datei wurde vom Plugin abgelehnt"))
{}

EZelEmpty::EZelEmpty(const QString &templateFile)
    : EZelError(templateFile.isEmpty()
                    ? Tr("Keine gültige ZEL-Vorlage (keine ZEL-Regeln gefunden)")
                    : Tr("Die Datei \"%1\" ist keine gültige ZEL-Vorlage (keine ZEL-Regeln gefunden)")
                          .arg(templateFile))
{}

EDomError::EDomError(const TDomParseError &error, const QString &kind, const QString &fileName)
    : EZelError(DomMessage(error, kind, fileName))
{
    if (error.NotFound)
        return;
    // Without single faults the general reason becomes the only detail line, or none if it is
    // empty.
    if (error.Faults.empty()) {
        AddDetail(error.Reason);
        return;
    }
    for (const TDomParseFault &fault : error.Faults)
        AddDetail(QStringLiteral("%1  (%2: %3, %4: %5)")
                      .arg(fault.Reason.trimmed(), Tr("Zeile"), QString::number(fault.Line), Tr("Spalte"),
                           QString::number(fault.Column)));
}

EZelAbort::EZelAbort() : EZelError(Tr("Abbruch durch Benutzer"))
{}

EValError::EValError(const QString &value, const QString &param, std::exception_ptr inner)
    : EZelError(QCoreApplication::translate("Zep.Source", "Berechnung von \"%1\" gescheitert").arg(value),
                std::move(inner)),
      FValue(value), FParam(param)
{
    // The parameter inner has been moved from by now, so the cause is read back through Inner.
    if (const std::exception *cause = Inner())
        FReason = ExceptionMessage(*cause);
}
