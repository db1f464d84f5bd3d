/*
 * Builds the German phrase for "current" plus a noun, choosing the ending by gender; the neuter
 * form also serves any other value.
 */
#include "uicore/mvc/MVC.DataSet.h"

#include <QCoreApplication>

QString CurrentText(const QString &noun, TGender gender)
{
    switch (gender) {
    case genMAL:
        return QCoreApplication::translate("MVC.DataSet", "aktueller %1").arg(noun);
    case genFEM:
        return QCoreApplication::translate("MVC.DataSet", "aktuelle %1").arg(noun);
    case genNEU:
        break;
    }
    return QCoreApplication::translate("MVC.DataSet", "aktuelles %1").arg(noun);
}
