/*
 * Connects the program's exceptions to the error report and supplies the texts for the dialog.
 * InitExceptionHook creates the log, switches stack tracing on and installs the terminate handler;
 * RecordException then writes through the shared ErrorLog, and LoadMapFile fetches the symbols
 * when they are first needed. DoneExceptionHook releases log and map. This state is global to the
 * process and not locked.
 */
#include "foundation/diagnostics/ExceptionHook.h"

#include "foundation/base/Exceptions.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/MapFile.h"
#include "foundation/diagnostics/StackTrace.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MaxErrors = 100;
// Keep equal to the depth in TErrorLog::EnableStackTrace, since ExceptionDialogTexts sets tracing
// back with this value.
constexpr int StackDepth = 40;

std::unique_ptr<TErrorLog> ErrorLog;
std::unique_ptr<TMap> Map;
bool MapLoaded = false;
std::terminate_handler PreviousTerminate = nullptr;
TExceptionHandler ApplicationHandler;

QString ProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// An exception that nothing caught ends the process; it is recorded first, with a symbolic trace
// where the map allows, so that the report tells what happened even though no dialog showed it.
[[noreturn]] void OnTerminate()
{
    // Null when the process is terminated without an active exception, for example by destroying a
    // joinable std::thread; then there is nothing to record.
    if (const std::exception_ptr error = std::current_exception()) {
        LoadMapFile();
        RecordException(error);
        const std::exception *object = ExceptionOf(error);
        const QString message = object ? ExceptionMessage(*object) : ExceptionClassName(error);
        std::fprintf(stderr, "%s: %s\n", qPrintable(ExceptionClassName(error)), qPrintable(message));
    }
    if (PreviousTerminate)
        PreviousTerminate();
    std::abort();
}

} // namespace

void InitExceptionHook()
{
    // Organization "Example Software" and binary "demo" give "Example/demo/Error.log", a relative
    // path that TErrorLog places in the common data folder. The application's names must therefore
    // be set before this call.
    const QString company = QCoreApplication::organizationName().trimmed().section(QLatin1Char(' '), 0, 0);
    const QString program = QFileInfo(ProgramPath()).completeBaseName();
    QStringList path;
    if (!company.isEmpty())
        path.append(company);
    path << program << QStringLiteral("Error.log");
    SetGlobalErrorLog(
        std::make_unique<TErrorLog>(QCoreApplication::applicationName() + QStringLiteral(".Error"),
                                    path.join(QLatin1Char('/')), MaxErrors));
    TErrorLog::EnableStackTrace();
    // On a second call the handler in place is OnTerminate itself; saving that as the previous one
    // would make it call itself without end.
    if (!PreviousTerminate)
        PreviousTerminate = std::set_terminate(OnTerminate);
}

void DoneExceptionHook()
{
    ErrorLog.reset();
    // The resolver holds a plain pointer into Map, so it has to go before the map is freed.
    SetStackResolver({});
    Map.reset();
}

TErrorLog *GlobalErrorLog()
{
    return ErrorLog.get();
}

void SetGlobalErrorLog(std::unique_ptr<TErrorLog> log)
{
    ErrorLog = std::move(log);
}

void LoadMapFile()
{
    if (MapLoaded)
        return;
    // Set before the attempt, so a missing or unreadable map is not looked for again with each
    // exception.
    MapLoaded = true;
    const QFileInfo program(ProgramPath());
    const QString fileName =
        program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".map");
    if (!QFileInfo::exists(fileName))
        return;
    TMapFile reader(TMapFile::TOptions{.NoBinding = true});
    try {
        reader.Load(fileName);
    } catch (const Exception &) {
        // An unreadable map leaves the traces in module-offset form.
    }
    Map = reader.TakeMap();
    if (!Map)
        return;
    const TMap *map = Map.get();
    SetStackResolver([map](std::uint64_t address, const TCodeModule &module, bool xml) {
        return ResolveAddress(*map, address, module, xml);
    });
}

const TMap *GlobalMap()
{
    return Map.get();
}

TExceptionTexts ExceptionDialogTexts(const QString &text, const std::exception_ptr &error)
{
    TExceptionTexts texts;
    const std::exception *object = ExceptionOf(error);
    if (!object) {
        texts.Message = QStringLiteral("Exception ") + ExceptionClassName(error);
        return texts;
    }
    texts.Message = text + ExceptionMessage(*object);
    if (!texts.Message.endsWith(QLatin1Char('.')))
        texts.Message += QLatin1Char('.');
    // The inner exceptions are the cause ("the file did not open" because of a fault in line 4), so the
    // user reads them with the message; the details are for whoever looks into the program.
    const std::exception *innermost = object;
    for (const std::exception *inner = InnerOf(*object); inner; inner = InnerOf(*inner)) {
        texts.Message += QLatin1Char('\n') + ExceptionMessage(*inner);
        innermost = inner;
    }
    LoadMapFile();
    // The innermost exception lies closest to the cause, so its trace is the one shown. If it is
    // no Exception, or no map is loaded, the details stay empty.
    const auto *own = dynamic_cast<const Exception *>(innermost);
    if (own && Map) {
        // The dialog wants plain text, but the report accepts only XML traces, so the XML form
        // must be back in force before the next entry is recorded.
        SetStackTracing(stmModuleList, stfText, StackDepth);
        texts.Details = own->StackTrace();
        SetStackTracing(stmModuleList, stfXml, StackDepth);
    }
    return texts;
}

void RecordException(const std::exception_ptr &error) noexcept
{
    if (!ErrorLog)
        return;
    ErrorLog->Add(error);
    ErrorLog->Save();
}

TExceptionHandler ApplicationExceptionHandler()
{
    return ApplicationHandler;
}

void SetApplicationExceptionHandler(TExceptionHandler handler)
{
    ApplicationHandler = std::move(handler);
}

// An installed handler replaces the recording; it has to call RecordException itself if the error
// is to reach the report.
void HandleApplicationException(const std::exception_ptr &error)
{
    if (ApplicationHandler)
        ApplicationHandler(error);
    else
        RecordException(error);
}
