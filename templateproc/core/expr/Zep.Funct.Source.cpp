/*
 * Gives ExecuteScript a default that ignores the script, call and body and raises an error
 * carrying param, so only sources that can run scripts need to override it.
 */
#include "templateproc/core/expr/Zep.Funct.Source.h"

#include "templateproc/core/expr/Zep.Funct.Types.h"

#include <QCoreApplication>

QString IExprSource::ExecuteScript(const QString &, const QString &, const QString &, bool, TParamName param)
{
    throw EFunctError(QCoreApplication::translate("Zep.Funct.Source",
                                                  "Für JavaScript steht keine Skript-Umgebung zur Verfügung"),
                      param);
}
