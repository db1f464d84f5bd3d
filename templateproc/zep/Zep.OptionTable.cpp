/*
 * Maps each option number to a pair of small functions that read and write the matching value in a
 * processor's session, source, document or output. ReadOption and WriteOption both find the row
 * through RowOf, refuse a direction the row does not offer, and then call the function with the
 * parts. The table keeps no state of its own; values live in the parts passed by reference. A
 * compile-time check ties the position of each row to its option number, which is what lets the
 * lookup index the array directly.
 */
#include "templateproc/zep/Zep.OptionTable.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"
#include "templateproc/output/Zep.Output.h"

#include <QCoreApplication>
#include <QWebEngineView>

#include <array>

namespace {

// The translation context is spelled out because these free functions belong to no QObject class
// whose tr() would supply it.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.OptionTable", text);
}

// The host program's version "a.bb.c.d"; empty when it has none.
QString AppVersion()
{
    // Only a version of exactly four whole numbers is accepted: "2.5.1" splits into three parts
    // and "2.5.1.x" fails at the last, and both give the empty string.
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return QString();
    }
    return QString::asprintf("%d.%.2d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
}

// An option's ordinal of an enumeration; another number is refused.
template <class T>
T OptionEnum(TOption option, const QVariant &value)
{
    // The range is checked before the cast so that no undeclared ordinal reaches the parts: with
    // three declared values 0 to 2 pass, while -1 and 3 raise the error naming the value and the
    // option.
    const int ordinal = value.toInt();
    if (ordinal < 0 || ordinal >= TEnumInfo<T>::DeclaredCount)
        throw EZelError(Tr("Der Wert %1 ist für die Option \"%2\" ungültig")
                            .arg(value.toString(), TOptionStrings::AsString(option)));
    return T(ordinal);
}

// An empty variant, or an object of another class, gives nullptr, so the writers of the browser
// options then pass nullptr to SetBrowser.
QWebEngineView *ViewOf(const QVariant &value)
{
    return qobject_cast<QWebEngineView *>(value.value<QObject *>());
}

using TP = const TOptionParts &;
using TV = const QVariant &;

// One option: how it is read and how it is written; nullptr where it cannot be.
struct TOptionRow
{
    // Repeats the number that the row's position already implies. Lookups do not read it; it is
    // there so that RowsInOrder can compare the two.
    TOption Option;
    // A plain function pointer, which a lambda without captures converts to and which keeps the
    // table constexpr. A reader can therefore reach the processor only through the parts it is
    // given.
    QVariant (*Read)(TP);
    void (*Write)(TP, TV);
};

// Every option once, in the order of their numbers.
constexpr std::array<TOptionRow, optReserved - 1> Rows{{
    {optUseMSXML40, [](TP p) -> QVariant { return p.Session.UseDom40; },
     [](TP p, TV v) { p.Session.UseDom40 = v.toBool(); }},
    {optPresWhiteSpace, [](TP p) -> QVariant { return p.Session.PreserveWhiteSpace; },
     [](TP p, TV v) { p.Session.PreserveWhiteSpace = v.toBool(); }},
    {optCreateFiles, [](TP p) -> QVariant { return int(p.Output.CreateFiles); },
     [](TP p, TV v) { p.Output.CreateFiles = OptionEnum<TCreateFiles>(optCreateFiles, v); }},
    {optCreateReports, [](TP p) -> QVariant { return qint32(p.Session.CreateReports); },
     [](TP p, TV v) { p.Session.CreateReports = v.toInt(); }},
    {optInputPath, [](TP p) -> QVariant { return p.Session.SourcePath().PathInfo(); },
     [](TP p, TV v) { p.Session.SourcePath().SetByCall(v.toString()); }},
    {optOutputPath, [](TP p) -> QVariant { return p.Session.TargetPath().PathInfo(); },
     [](TP p, TV v) { p.Session.TargetPath().SetByCall(v.toString()); }},
    {optReportPath, [](TP p) -> QVariant { return p.Session.ReportPath().PathInfo(); },
     [](TP p, TV v) { p.Session.ReportPath().SetByCall(v.toString()); }},
    {optProviderPath, [](TP p) -> QVariant { return p.Session.ProviderPath().PathInfo(); },
     [](TP p, TV v) { p.Session.ProviderPath().SetByCall(v.toString()); }},
    {optSourceOutFile, [](TP p) -> QVariant { return p.Session.OutSourceFile; },
     [](TP p, TV v) { p.Session.OutSourceFile = v.toString(); }},
    {optPrintTemplate, [](TP p) -> QVariant { return p.Session.PrintTemplate; },
     [](TP p, TV v) { p.Session.PrintTemplate = v.toString(); }},
    {optSourceDocument,
     [](TP p) -> QVariant { return QVariant::fromValue(p.Source.Document().DocumentElement()); },
     [](TP p, TV v) {
         // Replace reports a refusal by its result only, so it is turned into an error here;
         // otherwise the assignment would seem to have worked.
         if (!p.Source.Replace(v))
             throw EZelError(Tr("Die Datenquelle kann nicht ersetzt werden"));
     }},
    {optSourceXML, [](TP p) -> QVariant { return QString::fromUtf8(p.Source.Document().Xml()); }, nullptr},
    {optZelVersion, [](TP p) -> QVariant { return ZelVersName(p.Session.ZelVersion); },
     [](TP p, TV v) { p.Session.SetVersion(v.toString()); }},
    {optProcVersion, [](TP p) -> QVariant { return p.Session.ProcVersion; }, nullptr},
    {optAppVersion, [](TP) -> QVariant { return AppVersion(); }, nullptr},
    {optDefaultValue, [](TP p) -> QVariant { return p.Document.Context().Default; },
     [](TP p, TV v) { p.Document.Context().Default = v.toString(); }},
    {optFormatString, [](TP p) -> QVariant { return p.Document.Context().FormatN; },
     [](TP p, TV v) { p.Document.Context().SetFormat(v.toString()); }},
    {optExecuteTime, [](TP p) -> QVariant { return quint64(p.Session.ExecTime); }, nullptr},
    {optTimeStamp, [](TP p) -> QVariant { return p.Session.TimeStamp; }, nullptr},
    {optSourceAsUtc, [](TP p) -> QVariant { return p.Session.SourceAsUtc; },
     [](TP p, TV v) { p.Session.SourceAsUtc = v.toBool(); }},
    {optBrowserText, nullptr, [](TP p, TV v) { p.Output.SendToBrowser(v.toString()); }},
    {optInvokeHttpServer, [](TP p) -> QVariant { return p.Session.HttpServerRuns(); },
     [](TP p, TV v) { p.Session.InvokeHttpServer(v.toBool(), false); }},
    {optServerPresent, [](TP p) -> QVariant { return p.Session.ServerPresent(); },
     [](TP p, TV v) { p.Session.SetServerPresent(v.toBool()); }},
    {optShowErrors, [](TP p) -> QVariant { return int(p.Output.ShowError()); },
     [](TP p, TV v) { p.Output.SetShowError(OptionEnum<TShowError>(optShowErrors, v)); }},
    {optErrorTemplate, [](TP p) -> QVariant { return p.Session.ErrorStore().Template; },
     [](TP p, TV v) { p.Session.ErrorStore().Template = v.toString(); }},
    {optErrorBrowser, [](TP p) -> QVariant { return QVariant::fromValue(p.Session.ErrorStore().Browser()); },
     [](TP p, TV v) { p.Session.ErrorStore().SetBrowser(ViewOf(v)); }},
    {optErrorOutFile, [](TP p) -> QVariant { return p.Session.ErrorStore().Value(); },
     [](TP p, TV v) { p.Session.ErrorStore().SetByCall(v.toString()); }},
    {optReportTemplate, [](TP p) -> QVariant { return p.Session.ReportStore().Template; },
     [](TP p, TV v) { p.Session.ReportStore().Template = v.toString(); }},
    {optReportBrowser,
     [](TP p) -> QVariant { return QVariant::fromValue(p.Session.ReportStore().Browser()); },
     [](TP p, TV v) { p.Session.ReportStore().SetBrowser(ViewOf(v)); }},
    {optReportOutFile, [](TP p) -> QVariant { return p.Session.ReportStore().Value(); },
     [](TP p, TV v) { p.Session.ReportStore().SetByCall(v.toString()); }},
    {optDebugOptions, [](TP p) -> QVariant { return qint32(p.Session.Debug()); },
     [](TP p, TV v) { p.Session.SetDebug(v.toInt()); }},
    {optNoSkip, [](TP p) -> QVariant { return p.Session.NoSkip; },
     [](TP p, TV v) { p.Session.NoSkip = v.toBool(); }},
    {optMediaPath, [](TP p) -> QVariant { return p.Session.MediaPath().Value(); },
     [](TP p, TV v) { p.Session.MediaPath().SetByCall(v.toString()); }},
    {optTemplatePath, [](TP p) -> QVariant { return p.Session.TemplatePath().Value(); },
     [](TP p, TV v) { p.Session.TemplatePath().SetByCall(v.toString()); }},
    {optIncludePath, [](TP p) -> QVariant { return p.Session.IncludePath().PathInfo(); },
     [](TP p, TV v) { p.Session.IncludePath().SetByCall(v.toString()); }},
    {optPluginPath, [](TP p) -> QVariant { return p.Session.PluginPath().PathInfo(); },
     [](TP p, TV v) { p.Session.PluginPath().SetByCall(v.toString()); }},
    {optDefaultTarget, [](TP p) -> QVariant { return p.Session.TargetName().Default(); },
     [](TP p, TV v) { p.Session.TargetName().SetDefault(v.toString()); }},
    {optCatalogOutFile, [](TP p) -> QVariant { return p.Session.CatalogStore().Value(); },
     [](TP p, TV v) { p.Session.CatalogStore().SetByCall(v.toString()); }},
    {optSessionOutFile, [](TP p) -> QVariant { return p.Session.SessionStore().Value(); },
     [](TP p, TV v) { p.Session.SessionStore().SetByCall(v.toString()); }},
    {optTextAsStringValue, [](TP p) -> QVariant { return p.Document.TextAsStringValue; },
     [](TP p, TV v) { p.Document.TextAsStringValue = v.toBool(); }},
    {optMaxNesting, [](TP p) -> QVariant { return qint32(p.Session.MaxNesting); },
     [](TP p, TV v) { p.Session.MaxNesting = v.toInt(); }},
    {optMaxLevel, [](TP p) -> QVariant { return qint32(p.Session.MaxLevel); },
     [](TP p, TV v) { p.Session.MaxLevel = v.toInt(); }},
    {optCommandTimeout, [](TP p) -> QVariant { return qint32(p.Session.CommandTimeout); },
     [](TP p, TV v) { p.Session.CommandTimeout = v.toInt(); }},
    {optCommandOutputLimit, [](TP p) -> QVariant { return qint64(p.Session.CommandOutputLimit); },
     [](TP p, TV v) { p.Session.CommandOutputLimit = v.toLongLong(); }},
}};

// The row of an option stands at its number less one.
constexpr bool RowsInOrder()
{
    // Index 0 must hold option 1 and index 43 option 44. If a row is left out, the following rows
    // move up one place and the last element is zero-filled, so the comparison fails in either
    // case.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Option != TOption(i + 1))
            return false;
    return true;
}
// A new option needs its row at the place of its number in the enumeration, or the build stops
// here. Without this check a misplaced row would read and write the value of another option.
static_assert(RowsInOrder(), "the option rows follow the numbers of the options");

// Option 12 is found at index 11.
const TOptionRow &RowOf(TOption option)
{
    // This check must come before the indexing. The number may come from a caller as a plain
    // integer, and for optNothing the subtraction below would wrap round to a huge index. Both
    // bounds are excluded, as neither optNothing nor optReserved has a row.
    if (option <= optNothing || option >= optReserved)
        throw EZelError(Tr("Die Option %1 ist nicht definiert").arg(int(option)));
    return Rows[std::size_t(option) - 1];
}

} // namespace

// An undefined number fails in RowOf before the question of readability arises, so the two errors
// stay distinct. Of the rows above only optBrowserText has no reader, since it sends text to the
// browser instead of holding a value.
QVariant ReadOption(const TOptionParts &parts, TOption option)
{
    const TOptionRow &row = RowOf(option);
    // Calling through a null function pointer would be undefined behaviour, so a missing reader
    // must be caught first.
    if (!row.Read)
        throw EZelError(
            Tr("Die Option \"%1\" kann nicht gelesen werden").arg(TOptionStrings::AsString(option)));
    return row.Read(parts);
}

// The mirror of ReadOption. The rows without a writer are optSourceXML, optProcVersion,
// optAppVersion, optExecuteTime and optTimeStamp, whose values are computed or reported by the
// processor. Checks on the value itself, such as the range of an enumeration, are left to the
// row's writer.
void WriteOption(const TOptionParts &parts, TOption option, const QVariant &value)
{
    const TOptionRow &row = RowOf(option);
    if (!row.Write)
        throw EZelError(
            Tr("Der Option \"%1\" kann kein Wert zugewiesen werden").arg(TOptionStrings::AsString(option)));
    row.Write(parts, value);
}
