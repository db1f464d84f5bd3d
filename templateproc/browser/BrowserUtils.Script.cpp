/*
 * Runs script files by building a small HTML page around each one and reading a result back from
 * it. Both public calls load such a page first and then evaluate an expression in it, so nothing
 * carries over from the page before.
 */
#include "templateproc/browser/BrowserUtils.Script.h"

#include <QFileInfo>
#include <QUrl>

void TScriptBrowser::LoadWithScript(const QString &scriptFile, const QString &onload, const QString &body)
{
    const QFileInfo script(scriptFile);
    // A script element needs its end tag in HTML: "<script ... />" would take the rest of the page as
    // its text.
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html><html><head><script type=\"text/javascript\" src=\"%1\"></script></head>"
            "<body%2>%3</body></html>")
            .arg(QUrl::fromLocalFile(script.absoluteFilePath()).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                 onload.isEmpty() ? QString() : QStringLiteral(" onload=\"%1\"").arg(onload.toHtmlEscaped()),
                 body);
    // The base address ends in a slash so that relative names resolve inside the script's folder;
    // without it the last folder name would be dropped.
    LoadScript(html, QUrl::fromLocalFile(script.absolutePath() + QLatin1Char('/')));
}

QString TScriptBrowser::ExecuteBodyScript(const QString &scriptFile, const QString &function,
                                          const QString &value)
{
    LoadWithScript(scriptFile, function, value);
    // The function's own return value is not used; its result is what it leaves in the body.
    return RunScript(QStringLiteral("document.body.innerHTML")).toString();
}

QString TScriptBrowser::ExecuteDirectScript(const QString &scriptFile, const QString &expression)
{
    LoadWithScript(scriptFile, QString(), QString());
    return RunScript(expression).toString();
}
