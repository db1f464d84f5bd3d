/*
 * Brings outside data into a run through the rules' parameters. The source rule gathers its
 * parameters into one TAddSource and hands it to the data store, the plug-in rule has the store
 * load a library, and the command rule runs a program and puts its exit code and output into
 * variables. Errors from the store are wrapped with the parameter they are blamed on, while a
 * failed command is handled on the spot so that the run can go on.
 */
#include "templateproc/rules/Zep.Rules.Source.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/store/Zep.Variables.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/rules/Zep.Shell.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QCoreApplication>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

// Text and comments do not count, so an element holding nothing but indentation is treated as
// having no XML of its own.
bool HasChildElement(const xmlNode *node)
{
    for (const xmlNode *child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

} // namespace

void TRuleSource::Apply(TContext &context)
{
    TAddSource source;
    source.Value = MainValue(context)->AsVariant();
    source.Name = Param(context, parName)->AsText();
    // Without the parameter, Attrs keeps the default of TAddSource; Target below is treated the
    // same way.
    if (HasParam(parAttrs))
        source.Attrs = Param(context, parAttrs)->AsAttrs();
    source.Select = Param(context, parSelect)->AsText();
    source.Deep = Param(context, parDeep, QStringLiteral("true"))->AsBool();
    source.Input = Param(context, parInput)->AsPath();
    source.ExpInput = Param(context, parExplicitInput)->AsPath();
    if (HasParam(parTarget))
        source.Target = Param(context, parTarget)->AsNode();
    source.OutFile = Param(context, parOutFile)->AsPath();
    // "parOutput" is a fallback: it is read only when parOutFile gives an empty path.
    if (source.OutFile.isEmpty())
        source.OutFile = Param(context, parOutput)->AsPath();
    // Inside XML that import or replace brought in, the source belongs where that XML came from.
    if (!source.Target)
        source.Target = context.RestartNode;
    // Comes after the main value was read because it may replace it: child elements win over a
    // given value. The second case needs a name as well, so a rule with neither value nor name
    // does not pass its own node as data.
    if ((IsElementRule() && HasChildElement(Node())) || (source.Value.isNull() && !source.Name.isEmpty()))
        source.Value = QVariant::fromValue(Node());
    LogNamedVariant(source.Name, source.Value);
    try {
        Shuttle().Source->AddIntValue(source);
    } catch (...) {
        // The original exception travels inside the new one, which adds that the name parameter
        // was concerned.
        throw EOuterParamError(std::current_exception(), parName);
    }
}

void TRuleTest::Apply(TContext &context)
{
    AddSources(context, nullptr);
}

void TRuleCommand::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    // An empty path is left unexpanded on purpose of the call below: RunCommand then takes the
    // first word of the arguments as the program.
    QString path = Param(context, parApp)->AsPath();
    if (!path.isEmpty())
        path = session.PluginPath().Expand(path);
    const QString arguments = MainValue(context)->AsText();
    LogValue(arguments.isEmpty() ? path : arguments);
    // With nothing to run, both variables are left as they were.
    if (path.isEmpty() && arguments.isEmpty())
        return;
    TCommandResult result;
    try {
        // ProgressTick is called between waits of at most 100 ms. If it throws, RunCommand ends
        // the program's process group before the exception arrives here.
        result = RunCommand(path, arguments, {session.CommandTimeout, session.CommandOutputLimit},
                            [this] { ProgressTick(); });
    } catch (const EZelAbort &) {
        // An abort has to pass before the general handler, which would log it as an ordinary error
        // and let the run continue.
        throw;
    } catch (...) {
        // A program that cannot start or runs out of time is logged and marks the context as
        // failed, yet the variables below are still set.
        Shuttle().HandleException(context);
        result = TCommandResult();
    }
    // Both variables are set before the check for dropped bytes. With a limit of 10 and 14 bytes
    // of plain ASCII output, "result" holds 10 bytes and the error then reports 4.
    TVariables &variables = Shuttle().Source->Variables();
    variables.Apply(QStringLiteral("exitCode"), result.ExitCode, context.Level());
    // Program output may hold what XML cannot carry (a NUL among it): the value goes into documents and
    // generated stylesheets, which would then not read at all.
    variables.Apply(QStringLiteral("result"), XmlCarried(result.Output), context.Level());
    // What was kept stays readable, but the run must not pass for complete: the error reaches the run's
    // errors and so the caller's outcome.
    if (result.Dropped > 0)
        throw EZelError(
            Tr("Die Ausgabe des Programms \"%1\" ist länger als die Grenze von %2 Bytes: %3 Bytes "
               "wurden verworfen")
                .arg(result.Program)
                .arg(session.CommandOutputLimit)
                .arg(result.Dropped));
}

void TRulePlugin::Apply(TContext &context)
{
    SetDirectory(context, parInput, Shuttle().Session->PluginPath());
    const QString file = MainValue(context)->AsPath();
    const QString config = Param(context, parConfig)->AsText();
    LogValue(file);
    // An empty path is logged but loads nothing.
    if (file.isEmpty())
        return;
    try {
        Shuttle().Source->LoadPlugin(file, config);
    } catch (...) {
        throw EOuterParamError(std::current_exception(), parValue);
    }
}
