#pragma once

#include "foundation/base/ClassesX.EnumSetOf.h"
#include "foundation/base/ClassesX.Enums.h"
#include "templateproc/markdown/Md.Statistics.h"

#include <QString>
#include <QStringList>

#include <memory>

class TTimeLogging;

namespace Markdown {

class TElement;
class TMainSession;
class TTrimGenerator;

MORV_ENUM(TMdOption, moNoTrimEmpty, moNoTrimLine, moNoTrimElement, moTrimFormat, moNoTrimText,
          moMdInBlockHTML, moOmitXmlDecl, moAddHtmlNs, moAddElementClass, moNoUnderscore);
using TMdOptions = TEnumSetOf<TMdOption>;
// The option names are the identifiers without their lower-case prefix, letter case significant.
using TMdOptionStrings = TEnumsStrings<TMdOption, TMdOptions, TEnumFilterPrefix>;

// The Markdown converter: a Markdown text in, an XHTML document text with the root element "body" out.
// Only one converter may exist at a time (it shares the seek stopwatch and the element-class switch with
// the whole converter code); it is used by one thread and is not re-entrant. Options, include path,
// trace list and macros stay in force for all later conversions until changed.
class TMarkdown
{
public:
    TMarkdown();
    ~TMarkdown();
    TMarkdown(const TMarkdown &) = delete;
    TMarkdown &operator=(const TMarkdown &) = delete;

    // Clears the last document, its includes and definitions and the statistics but CreateTime.
    void Clear();
    const TMdOptions &Options() const { return FOptions; }
    void SetOptionSet(const TMdOptions &Value);
    // Names separated by commas, blanks, "+" or "-" (a name after "-" is skipped), letter case
    // significant; an unknown name raises EEnumError.
    void SetOptions(const QString &Value);
    // The list gets begin and end lines of every generator run; not owned, null ends tracing.
    void SetTrace(QStringList *Strings);
    // The folder of relative include names.
    void SetIncludePath(const QString &Value);
    // Parses Value as the body of the macro Name, usable in every later transformation.
    void AddMacro(const QString &Name, const QString &Value);
    // Forgets all macros given from outside.
    void ClearMacros();
    // The XHTML text of the Markdown text.
    QString Transform(const QString &Value);
    // The body of the last transformation (owned by the converter; valid until the next Clear).
    TElement *Body() const;

    TStatistics Statistics;

private:
    void ApplyTrims();
    QString BuildXhtml();

    std::unique_ptr<TMainSession> FSession;
    TMdOptions FOptions;
    std::unique_ptr<TTrimGenerator> FTrimmer;
    std::unique_ptr<TTimeLogging> FTimeLogging;
    std::unique_ptr<TStopwatch> FSeekStopwatch;
};

} // namespace Markdown
