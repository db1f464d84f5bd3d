#pragma once

#include "foundation/logging/Logging.Adapters.h"
#include "foundation/logging/Logging.Build.h"
#include "foundation/logging/Logging.Properties.h"

#include <memory>

// One line of output: its text and the item it came from.
struct TLogOutputLine
{
    QString Text;
    TLogItemPtr Item;
};

// Passes every item unchanged to its adapter (tagged log files, the remote viewer): no filter, no text.
class TLogBuildRaw : public TLogBuild
{
public:
    explicit TLogBuildRaw(std::unique_ptr<TLogOutputAdapter> adapter);
    ~TLogBuildRaw() override;

    void SetProvider(TLogProvider *provider) override;
    void Configure() override {}
    void Open() override;
    void Close() override;
    bool HasLines() const override { return FHasLines; }
    bool DrainOnStop() const override { return true; }
    void BuildItem(const TLogItemPtr &item) override;
    bool TakeRefused() override { return FAdapter->TakeRefused(); }
    // "XXXXX ========== Logging Error: " and the failure, then "End of Log".
    void LogError(const QString &errorText) override;
    void AfterDrain() override;
    void Reset() override { FHasLines = false; }
    void Clear() override;

    bool HasOutput() const { return FAdapter->HasOutput(); }

protected:
    virtual TLogOutputLine MakeLine(const TLogItemPtr &item);
    virtual void Output(const TLogOutputLine &line);
    // An empty line without item.
    void WriteEmptyLine();

private:
    std::unique_ptr<TLogOutputAdapter> FAdapter;
    bool FHasLines = false;
};

// Filters items and merges pending detail items into the line of the item they belong to.
class TLogBuildOutput : public TLogBuildRaw
{
public:
    using TLogBuildRaw::TLogBuildRaw;

    void Configure() override;
    void BuildItem(const TLogItemPtr &item) override;
    // Leaves the queue alone while details are pending.
    void AfterDrain() override;
    // Pending details are forgotten: a reset builds them again from the queue, and a cleared output
    // starts without them.
    void Reset() override;
    void Clear() override;

protected:
    TLogOutputLine MakeLine(const TLogItemPtr &item) override;
    void Output(const TLogOutputLine &line) override;
    virtual QString LinePrefix(TLogItem &item);
    void BuildLine(const TLogItemPtr &item);
    bool DetailsPending() const;

    std::uint32_t FLastTime = 0;
    TLogItems FDetails;
    TLogOptions FOptions = TBuilderProps{}.Options;
};

// Text lines: time, indentation by level, type name and its separator, fill to the type column, text.
class TLogBuildText : public TLogBuildOutput
{
public:
    using TLogBuildOutput::TLogBuildOutput;

    void Configure() override;

protected:
    QString LinePrefix(TLogItem &item) override;

private:
    unsigned FSpace = 2;
    unsigned FTypeLen = 0;
};
