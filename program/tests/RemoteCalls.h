#pragma once
// One-shot calls of the program's automation server on the test's session bus, made with gdbus as another
// program's script would make them.
#include <QString>
#include <QStringList>

#include <string>

struct TRun
{
    int Code = -1;
    QString Out;
};

// Runs the program to its end; its output and error together.
TRun RunToEnd(const QString &program, const QStringList &arguments);
// Waits until the automation server answers on the session bus.
bool WaitForRemote();
// A call on the object that one-shot callers share; arguments in gdbus's text form.
TRun Gdbus(const QString &method, const QStringList &arguments);
// A read call's answer in gdbus's text form, or "<failed> " and its error.
std::string ReadCall(const QString &method, const QStringList &arguments);
// The text a control of the window registered as form shows, as its user reads it; empty when the call fails.
QString ControlText(const QString &form, const QString &control);
// The number such a control shows in the program's format, with a decimal comma; NaN while it shows none.
double ControlNumber(const QString &form, const QString &control);
// A text as a read call answers it.
std::string TextAnswer(const QString &text);
