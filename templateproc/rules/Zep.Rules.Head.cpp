/*
 * Applies the rules that set up a run: they read their parameters and write them into the session,
 * its stores, its page setup or the output's export list, and leave the output nodes alone. Most
 * of them set a folder first and the file names after it. Errors in parameters are thrown as
 * ERuleError, and what a rule has written before the throw stays written. Two rules can also end
 * something early, by setting the shuttle's stop or by raising an error the template asks for.
 */
#include "templateproc/rules/Zep.Rules.Head.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.FileTypes.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/rules/Zep.Output.Intf.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// The German text is the lookup key and also what Qt returns when no translation is installed.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

// The output file types a document rule may ask for.
bool IsOutputType(TFileType type)
{
    switch (type) {
    case ftText:
    case ftXml:
    case ftHtml:
    case ftMht:
    case ftPdf:
    case ftEmf:
    case ftBmp:
    case ftGif:
    case ftJpeg:
    case ftPing:
        return true;
    default:
        return false;
    }
}

} // namespace

void TRuleTemplate::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    SetDirectory(context, parInput, session.TemplatePath());
    TParameter *version = nullptr;
    if (Params().Find(parVersion, version)) {
        // The version is taken from the parameter's expression text without a Param call, so it is
        // touched by hand here.
        Params().Touch({parVersion});
        session.SetVersion(version->Expression());
    }
    // Just the exact text "exit" stops the run; other texts have no effect here.
    if (Param(context, parInstruction)->AsText() == QLatin1String("exit"))
        Shuttle().Stop = TStop::sExit;
}

// The steps build on each other only in their order: properties, folder, type, name. A refused
// type throws before the target name is changed, but the properties and the folder are already set
// by then.
void TRuleDocument::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    session.DirtySysInfo = true;
    // Pairs each parameter with the session field it fills. The field's present value goes into
    // AssignParam and the result comes back into the same field, so a new property needs just one
    // more row.
    const struct
    {
        TParamName Param;
        QString *Field;
    } properties[] = {
        {parVersion, &session.Version},
        {parAuthor, &session.Author},
        {parTitle, &session.Title},
        {parTopic, &session.Topic},
        {parComment, &session.Comment},
        {parKeywords, &session.Keywords},
        {parDescription, &session.Description},
        {parCopyright, &session.Copyright},
        {parPrint, &session.PrintTemplate},
    };
    for (const auto &property : properties)
        *property.Field = AssignParam(context, property.Param, *property.Field);
    SetDirectory(context, parOutput, session.TargetPath());
    const QString typeText = Param(context, parType)->AsText();
    TFileType type = ftNone;
    if (!typeText.isEmpty()) {
        // The table of types is asked with a leading dot: "pdf" is looked up as ".pdf". An ending
        // it does not know comes back as ftNone, which IsOutputType refuses.
        type = TFileTypeStrings::FileType(QLatin1Char('.') + typeText, ftNone);
        if (!IsOutputType(type))
            throw ERuleError(Tr("Dateien mit der Endung \"%1\" werden (noch) nicht erstellt").arg(typeText));
    }
    // Also runs without a type parameter and then sets ftNone.
    session.TargetName().SetType(type);
    if (HasParam(parTarget)) {
        session.TargetName().SetByRule(Param(context, parTarget)->AsPath());
        LogValue(session.TargetName().Value());
    }
}

// Lengths whose parameter is absent keep their value. The other settings are written on each run,
// and the two switches become false when their parameter is absent.
void TRulePage::Apply(TContext &context)
{
    TPageSetup &page = Shuttle().Session->PageSetup();
    const QLocale c = QLocale::c();
    const struct
    {
        TParamName Param;
        double *Field;
    } lengths[] = {
        {parWidth, &page.Width},           {parHeight, &page.Height},
        {parMarginLeft, &page.MarginLeft}, {parMarginRight, &page.MarginRight},
        {parMarginTop, &page.MarginTop},   {parMarginBottom, &page.MarginBottom},
    };
    for (const auto &length : lengths) {
        if (!HasParam(length.Param))
            continue;
        const QString text = Param(context, length.Param)->AsText().trimmed();
        bool ok = false;
        const double value = c.toDouble(text, &ok);
        // A parameter that is present but empty fails here as well. Lengths earlier in the table
        // are stored by then: with a good width and a bad height, the new width stays.
        if (!ok)
            throw ERuleError(Tr("Ungültige Zahl für Parameter %1: \"%2\"")
                                 .arg(TParameter::FriendlyName(length.Param), text));
        *length.Field = value;
    }
    page.Header = Param(context, parHeader)->AsText();
    page.Footer = Param(context, parFooter)->AsText();
    page.Font = Param(context, parFont)->AsText();
    page.Bachground = HasParam(parBackground) && Param(context, parBackground)->AsBool();
    page.AutoSize = HasParam(parAutoSize) && Param(context, parAutoSize)->AsBool();
}

void TRuleExport::Apply(TContext &context)
{
    const QString path = MainValue(context)->AsPath();
    LogValue(path);
    // Without an output the path is still evaluated and logged, but not kept.
    if (!path.isEmpty() && Shuttle().Output)
        Shuttle().Output->ExportList().append(path);
}

void TRuleReport::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    SetDirectory(context, parOutput, session.ReportPath());
    // The switches are bits: 1 and 3 turn the reports off, 2 leaves them on. The report folder has
    // been set before this test, and the file parameters are then touched instead of evaluated.
    if (session.CreateReports & ReportsOff) {
        Params().Touch({parValue, parCatalog, parSession, parError});
        return;
    }
    // Has to be read before the stores get their names, since the comparison below needs the state
    // from before this rule.
    const bool hadReport = session.HasReport();
    if (const QString report = MainValue(context)->AsPath(); !report.isEmpty())
        session.ReportStore().SetByRule(report);
    if (const QString catalog = Param(context, parCatalog)->AsPath(); !catalog.isEmpty()) {
        session.CatalogStore().SetByRule(catalog);
        session.Provider();
    }
    if (const QString log = Param(context, parSession)->AsPath(); !log.isEmpty())
        session.SessionStore().SetByRule(log);
    if (const QString errors = Param(context, parError)->AsPath(); !errors.isEmpty())
        session.ErrorStore().SetByRule(errors);
    // A report started here lists its own rule: it enters the element and the rule at once.
    if (!hadReport && session.HasReport()) {
        // The element entered is the one of the parent context; a context without a parent stands
        // for itself.
        session.Report()->EnterNode(context.Parent() ? *context.Parent() : context);
        session.Report()->EnterRule(*this);
    }
    LogValue(session.ReportPath().Value());
}

void TRuleError::Apply(TContext &context)
{
    TSession &session = *Shuttle().Session;
    const QString path = MainValue(context)->AsPath();
    const QString raise = Param(context, parRaise)->AsText();
    LogValue(path);
    // The file is set before the raise below, so the error the template raises already finds it.
    // CreateReports 2 or 3 skips this step, but not the raise.
    if (!path.isEmpty() && !(session.CreateReports & ErrorFileOff))
        session.ErrorStore().SetByRule(path);
    if (!raise.isEmpty())
        throw ERuleError(raise);
}
