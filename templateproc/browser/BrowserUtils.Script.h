#pragma once

#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/core/base/Zep.Script.Intf.h"

// A browser without a window that runs functions of JavaScript files for the expression language; a
// session made with a factory of it runs javaScript through it.
class TScriptBrowser : public TBrowser, public IScriptBrowser
{
public:
    TScriptBrowser() = default;

    // Loads a page with the script file whose body calls function (a call text such as "f(1)") when it
    // has loaded; the body starts with value. Answers the body's content afterwards.
    QString ExecuteBodyScript(const QString &scriptFile, const QString &function,
                              const QString &value) override;
    // Loads a page with the script file and answers the value of the JavaScript expression as text.
    QString ExecuteDirectScript(const QString &scriptFile, const QString &expression) override;

private:
    void LoadWithScript(const QString &scriptFile, const QString &onload, const QString &body);
};
