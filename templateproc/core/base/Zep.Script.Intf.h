#pragma once

#include <QString>

#include <functional>
#include <memory>

// What the expression function javaScript needs of a browser: a page that includes a script file and
// runs a call in it. The browser utilities implement it on the web engine, so that the core holds a
// script browser without linking the engine. Used on the thread of the run, which for the web engine is
// the application's main thread.
class IScriptBrowser
{
public:
    virtual ~IScriptBrowser() = default;

    // Loads a page with the script file whose body starts with value and calls function (a call text such
    // as "f(1)") when it has loaded; answers the body's content afterwards.
    virtual QString ExecuteBodyScript(const QString &scriptFile, const QString &function,
                                      const QString &value) = 0;
    // Loads a page with the script file and answers the value of the JavaScript expression as text.
    virtual QString ExecuteDirectScript(const QString &scriptFile, const QString &expression) = 0;
};

// Makes the script browser of a session when it is first needed.
using TScriptBrowserFactory = std::function<std::unique_ptr<IScriptBrowser>()>;
