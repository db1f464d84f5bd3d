#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class TErrorLog;
class TMap;

// The last line of defence of the program: the program-wide error report that every exception the
// main loop does not handle goes to, the texts the exception dialog shows, the map that makes its
// stack traces symbolic, and the handler of exceptions that nothing catches. Main thread only,
// except where said.

// Creates the first error report ("<company>/<program>/Error.log" in the common data folder,
// application id "<application name>.Error", 100 entries), switches stack traces on and installs
// the handler of uncaught exceptions. The company is the first word of the organisation name of the
// application object. Called once at start, before the start-up replaces the report.
void InitExceptionHook();
// Frees the report and the map.
void DoneExceptionHook();

// The program-wide error report (one per process: every thread writes it); nullptr before InitExceptionHook.
TErrorLog *GlobalErrorLog();
// Puts log in place of the current report, which is freed.
void SetGlobalErrorLog(std::unique_ptr<TErrorLog> log);

// Loads "<program>.map" beside the program once (later calls do nothing, also when there was none)
// and makes stack traces symbolic over it.
void LoadMapFile();
// The loaded map; nullptr when there is none (yet).
const TMap *GlobalMap();

// What the exception dialog shows for error: the message (text in front of the exception's message,
// with a final "." made sure, then the cause: the message of each inner exception from the outermost
// inwards, one a line; "Exception <class>" for a thrown object that is no exception) and the details
// (the stack trace of the innermost one as text when a map is loaded).
struct TExceptionTexts
{
    QString Message;
    QString Details;
};
TExceptionTexts ExceptionDialogTexts(const QString &text, const std::exception_ptr &error);

// Adds error to the program-wide report and saves it. Never raises.
void RecordException(const std::exception_ptr &error) noexcept;

// The application-wide handler of exceptions that an event handler lets through: the program's
// application object installs the exception dialog; a log may put a handler of its own in front that
// calls the one it replaced. Main thread only.
using TExceptionHandler = std::function<void(const std::exception_ptr &error)>;
TExceptionHandler ApplicationExceptionHandler();
void SetApplicationExceptionHandler(TExceptionHandler handler);
// Passes error to the handler; without one it only goes to the error report.
void HandleApplicationException(const std::exception_ptr &error);
