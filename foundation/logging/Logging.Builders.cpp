/*
 * Turns log items into lines and passes them to an output adapter. An item runs through BuildItem,
 * MakeLine and Output; the filtering layer holds accepted details back until an ordinary item
 * takes them into its line, and the text layer adds a prefix. SetProvider has to come before
 * configuring and building, because handler and queue are reached through the provider.
 */
#include "foundation/logging/Logging.Builders.h"

#include "foundation/logging/Logging.Handler.h"
#include "foundation/logging/Logging.Provider.h"

#include <algorithm>

namespace {
// Limits the indentation and the fill behind the type name, each by itself.
constexpr unsigned MaxBlanks = 25;
constexpr std::uint32_t PauseMs = 500;
} // namespace

// ---- TLogBuildRaw ----------------------------------------------------------------------------------

TLogBuild::~TLogBuild() = default;

TLogBuildRaw::TLogBuildRaw(std::unique_ptr<TLogOutputAdapter> adapter) : FAdapter(std::move(adapter))
{}

TLogBuildRaw::~TLogBuildRaw() = default;

// The provider must not be null: its handler goes to the adapter at once.
void TLogBuildRaw::SetProvider(TLogProvider *provider)
{
    TLogBuild::SetProvider(provider);
    FAdapter->Init(provider->Handler());
}

void TLogBuildRaw::Open()
{
    FAdapter->Open();
}

void TLogBuildRaw::Close()
{
    FAdapter->Close();
}

void TLogBuildRaw::BuildItem(const TLogItemPtr &item)
{
    Output(MakeLine(item));
}

TLogOutputLine TLogBuildRaw::MakeLine(const TLogItemPtr &item)
{
    return {QString(), item};
}

void TLogBuildRaw::Output(const TLogOutputLine &line)
{
    FAdapter->Write(line.Text, line.Item.get());
    FHasLines = true;
}

// Leaves HasLines as it is, unlike Output: a blank line alone does not count as something written.
void TLogBuildRaw::WriteEmptyLine()
{
    FAdapter->Write(QString(), nullptr);
}

// Writes straight to the adapter, past filter and prefix, and does not set HasLines.
void TLogBuildRaw::LogError(const QString &errorText)
{
    FAdapter->Write(QStringLiteral("XXXXX ========== Logging Error: ") + errorText, nullptr);
    FAdapter->Write(QStringLiteral("End of Log"), nullptr);
}

void TLogBuildRaw::AfterDrain()
{
    FProvider->LogList().Clean();
}

void TLogBuildRaw::Clear()
{
    FAdapter->Clear();
    FHasLines = false;
}

// ---- TLogBuildOutput -------------------------------------------------------------------------------

void TLogBuildOutput::Configure()
{
    if (const ILogProperties *properties = FProvider->Handler().Properties())
        FOptions = properties->GetBuilderProps().Options;
}

// Null entries do not count, so a list that holds nothing else no longer keeps the queue from
// being cleaned.
bool TLogBuildOutput::DetailsPending() const
{
    return std::any_of(FDetails.begin(), FDetails.end(), [](const TLogItemPtr &item) { return bool(item); });
}

// An accepted detail only waits in FDetails; the next accepted ordinary item is what produces a
// line. A rejected ordinary item takes the waiting details with it, as they would otherwise end up
// in the line of an unrelated item.
void TLogBuildOutput::BuildItem(const TLogItemPtr &item)
{
    if (FProvider->Handler().Filter(*item)) {
        if (item->IsDetail())
            FDetails.push_back(item);
        else
            BuildLine(item);
        return;
    }
    FProvider->LogList().PassedOver(*item);
    if (!FDetails.empty()) {
        if (item->IsDetail())
            item->Cancel(FDetails);
        else
            FDetails.clear();
    }
}

void TLogBuildOutput::BuildLine(const TLogItemPtr &item)
{
    Output(MakeLine(item));
}

TLogOutputLine TLogBuildOutput::MakeLine(const TLogItemPtr &item)
{
    // Empty and system items return before the merge: they get no prefix, and waiting details stay
    // for a later item.
    switch (item->Decoration()) {
    case dtEmpty:
        return {QString(), item};
    case dtSystem:
        return {item->Text(), item};
    default:
        break;
    }
    if (!FDetails.empty()) {
        const QString text = LinePrefix(*item) + item->Merge(FDetails);
        if (!item->IsDetail())
            FDetails.clear();
        return {text, item};
    }
    return {LinePrefix(*item) + item->Text(), item};
}

void TLogBuildOutput::Output(const TLogOutputLine &line)
{
    TLogItem &item = *line.Item;
    // Has to be worked out before FLastTime is overwritten below. A span of 600 is a pause, one of
    // exactly 500 is not.
    const bool pause =
        FOptions.contains(loPara) && !line.Text.isEmpty() && item.TimeSpan(FLastTime) > PauseMs;
    // As long as the adapter reports no output, no blank line is written, so the output does not
    // begin with one.
    if (HasOutput() && (pause || item.Decoration() == dtSystem))
        WriteEmptyLine();
    FLastTime = item.LogTime();
    TLogBuildRaw::Output(line);
}

// Waiting details must stay in the queue, because Reset forgets them here and relies on the queue
// to deliver them again.
void TLogBuildOutput::AfterDrain()
{
    if (!DetailsPending())
        TLogBuildRaw::AfterDrain();
}

void TLogBuildOutput::Reset()
{
    FDetails.clear();
    TLogBuildRaw::Reset();
}

void TLogBuildOutput::Clear()
{
    FDetails.clear();
    TLogBuildRaw::Clear();
}

QString TLogBuildOutput::LinePrefix(TLogItem &)
{
    return QString();
}

// ---- TLogBuildText ---------------------------------------------------------------------------------

void TLogBuildText::Configure()
{
    TLogBuildOutput::Configure();
    if (const ILogProperties *properties = FProvider->Handler().Properties()) {
        const TBuilderProps props = properties->GetBuilderProps();
        FSpace = props.Indent;
        FTypeLen = props.TypeLen;
    }
}

QString TLogBuildText::LinePrefix(TLogItem &item)
{
    QString prefix;
    if (FOptions.contains(loTimer))
        prefix += item.TimeString() + QLatin1Char(' ');
    const unsigned indent = FSpace * item.Level();
    if (FOptions.contains(loSpace) && item.Level() > 0)
        prefix += QString(std::min(indent, MaxBlanks), QLatin1Char(' '));
    const bool typed = FOptions.contains(loType) || FOptions.contains(loTypeAll);
    // loType alone names the type at level 0 only, loTypeAll at every level.
    if (typed && !item.TypeIsNull() && (item.Level() == 0 || FOptions.contains(loTypeAll))) {
        QString name = item.TypeName();
        if (!name.isEmpty())
            name += FOptions.contains(loColumn) ? QStringLiteral(": ") : QStringLiteral(" ");
        const unsigned used = unsigned(name.size()) + indent;
        // With loSpace, an indent of 6, the name "Open: " and a type column of 16, 12 places are
        // used and 4 blanks follow. The comparison also keeps the unsigned subtraction from
        // wrapping round.
        if (FTypeLen > 0 && used < FTypeLen)
            name += QString(std::min(FTypeLen - used, MaxBlanks), QLatin1Char(' '));
        prefix += name;
    }
    return prefix;
}
