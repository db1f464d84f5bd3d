/*
 * Converts in fixed stages over a session that outlives the single conversion: the body generator
 * builds an element tree from the source, a second pass resolves it, the trimmer cleans it and a
 * SAX writer turns it into XHTML. Macros take the same start and resolve steps on a sub-session,
 * so they can be entered before a document is transformed. Timer readings taken between the stages
 * fill the statistics, so a stage that is moved must keep its reading behind it.
 */
#include "templateproc/markdown/Md.Markdown.h"

#include "templateproc/markdown/Md.ElementPool.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/TimeLogging.h"
#include "foundation/xml/SaxWriter.h"
#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Registry.h"
#include "templateproc/markdown/Md.Session.Main.h"
#include "templateproc/markdown/Md.Trim.h"

#include <QStringDecoder>

namespace Markdown {

namespace {

const QString XhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

// Only the low 32 bits are kept; at a million ticks a second the value wraps round after about 71
// minutes.
std::uint32_t Micro(std::uint64_t time)
{
    return std::uint32_t(time);
}

} // namespace

TMarkdown::TMarkdown()
{
    FTimeLogging = std::make_unique<TTimeLogging>(1'000'000);
    FSeekStopwatch = std::make_unique<TStopwatch>(10'000'000);
    FSession = std::make_unique<TMainSession>(std::make_unique<TFinders>());
    FSession->Statistics = &Statistics;
    FTrimmer = std::make_unique<TTrimGenerator>();
    FTrimmer->Init(FSession.get());
    Statistics.CreateTime = Micro(FTimeLogging->Intervall());
}

TMarkdown::~TMarkdown()
{
    // The shared pointer to the stopwatch is withdrawn before the stopwatch is freed, or it would
    // dangle.
    SetSeekStopwatch(nullptr);
    FSeekStopwatch.reset();
    FTimeLogging.reset();
    FTrimmer.reset();
    FSession.reset();
    // The chunks kept for the next tree have no next tree any more.
    TElementPool::Trim();
}

void TMarkdown::Clear()
{
    FSession->Clear();
    Statistics.Clear();
}

void TMarkdown::SetOptionSet(const TMdOptions &Value)
{
    FOptions = Value;
    // This switch lies outside the object, so a write to FOptions elsewhere would have to set it
    // too.
    ElementClassEnabled = Value.contains(moAddElementClass);
}

void TMarkdown::SetOptions(const QString &Value)
{
    SetOptionSet(TMdOptionStrings::DecodeSet(Value));
}

void TMarkdown::SetTrace(QStringList *Strings)
{
    FSession->SetTrace(Strings);
}

void TMarkdown::SetIncludePath(const QString &Value)
{
    FSession->SetSourcePath(Value);
}

void TMarkdown::AddMacro(const QString &Name, const QString &Value)
{
    TGenerator_F *generator = FSession->Finders().MacroGenerator();
    if (!generator)
        throw Exception(QStringLiteral("Der Markdown-Konverter kann keine Makros lesen"));
    TSubSession *session = FSession->MacroSession();
    session->SetSource(Value);
    generator->Start(Name);
    if (TElement *body = session->Body()) {
        generator->Resolve(body);
        // The entry is made after the resolve step, so a macro that names itself does not meet
        // this entry while its own body is resolved.
        session->DefineStoreExt().EnterDefinition(refMacros, body);
    }
    FSession->Deploy();
}

void TMarkdown::ClearMacros()
{
    if (FSession->HasDefineStoreExt())
        FSession->DefineStoreExt().Clear();
}

QString TMarkdown::Transform(const QString &Value)
{
    Clear();
    FSession->SetSource(Value);
    const std::uint64_t start = FTimeLogging->TimeStamp();
    FSeekStopwatch->Reset();
    // Two clock readings per generator search cost a tenth of the conversion; only a traced one pays them.
    SetSeekStopwatch(FSession->Trace() ? FSeekStopwatch.get() : nullptr);
    TGenerator_F *generator = FSession->Finders().BodyGenerator.get();
    if (!generator)
        throw Exception(QStringLiteral("Der Markdown-Konverter hat keinen Generator für den Dokumentrumpf"));
    generator->Start(QString());
    Statistics.PassTime = Micro(FTimeLogging->Intervall());
    // Resolving waits until the whole text is read, because a reference may stand before its
    // definition: "[[name]]" in the first line, the macro in the last.
    if (TElement *body = FSession->Body())
        generator->Resolve(body);
    Statistics.ResolveTime = Micro(FTimeLogging->Intervall());
    ApplyTrims();
    const QString result = BuildXhtml();
    Statistics.BuildTime = Micro(FTimeLogging->Intervall());
    Statistics.AllTime = Micro(FTimeLogging->TimeStamp() - start);
    return result;
}

TElement *TMarkdown::Body() const
{
    return FSession->Body();
}

void TMarkdown::ApplyTrims()
{
    TElement *body = FSession->Body();
    // The moNo options switch a step off, moTrimFormat switches one on: with an empty option set
    // all steps but the formatting run.
    if (body && !FOptions.contains(moNoTrimElement))
        FTrimmer->TrimElement(body);
    if (body && !FOptions.contains(moNoTrimEmpty))
        FTrimmer->TrimEmpty(body);
    if (body && !FOptions.contains(moNoTrimLine))
        FTrimmer->TrimLine(body);
    Statistics.CleanTime = Micro(FTimeLogging->Intervall());
    // The stopwatch was made with 10'000'000 and the time logging with 1'000'000, so dividing by
    // 10 brings both to one unit: 25'000 becomes 2'500.
    Statistics.SeekTime = Micro(FSeekStopwatch->Time() / 10);
    if (body && FOptions.contains(moTrimFormat))
        FTrimmer->TrimFormat(body, 0);
    Statistics.FormatTime = Micro(FTimeLogging->Intervall());
    if (body && !FOptions.contains(moNoTrimText))
        FTrimmer->TrimText(body);
    Statistics.TrimTime = Micro(FTimeLogging->Intervall());
}

QString TMarkdown::BuildXhtml()
{
    TSAXWriter writer(true, FOptions.contains(moOmitXmlDecl));
    writer.StartDocument();
    if (TElement *body = FSession->Body()) {
        // The attribute goes into the tree itself, so this method should run once per tree, as it
        // does in Transform.
        if (FOptions.contains(moAddHtmlNs))
            body->AddAttribute(new TAnyAttr(QStringLiteral("xmlns"), XhtmlNamespace));
        body->BuildNode(writer);
    }
    writer.EndDocument();
    QStringDecoder decoder(QStringConverter::Utf8);
    return decoder(writer.output());
}

} // namespace Markdown
