/*
 * Gives the general HTML window its name, caption and a starting template picked by the default
 * locale; loading and running that template stay with the base class.
 */
#include "htmlwindows/Form_Begleitzettel.h"

#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

TFormBegleitzettel::TFormBegleitzettel(QWidget *owner)
    : TFormHTML(owner, QStringLiteral("Routing"),
                QCoreApplication::translate("Form_Begleitzettel", "Begleitzettel"))
{
    // Showing the window already runs the template, so it has to be set by then.
    SetTemplate(GetRoutingSheetTemplate(InstallFolder, QLocale()));
}

QString GetRoutingSheetTemplate(const QString &installFolder, const QLocale &locale)
{
    // Only the language counts, not the country: de_AT and de_CH get the German sheet too.
    const QString name = locale.language() == QLocale::German ? QStringLiteral("Begleitzettel.htm")
                                                              : QStringLiteral("Accompanying.htm");
    // The path is only put together; whether the file exists is not checked here.
    return QDir(installFolder).filePath(QStringLiteral("Examples/") + name);
}
