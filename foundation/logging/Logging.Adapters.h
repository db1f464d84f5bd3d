#pragma once

#include "foundation/logging/Logging.Item.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QIODevice;

class TLogHandler;

// Where a builder's output goes. The builder calls every operation under the provider's build lock, so
// an adapter never sees two calls at once.
class TLogOutputAdapter
{
public:
    virtual ~TLogOutputAdapter();

    virtual void Open() {}
    virtual void Close() {}
    virtual void Init(TLogHandler &handler);
    virtual void ResetOutput() { FHasOutput = false; }
    virtual void Clear() = 0;
    // One line: its text and the item it came from (none for empty lines and failures of the log).
    virtual void Write(const QString &value, TLogItem *item);
    // A write since the last call could not be delivered and is lost unless written again.
    virtual bool TakeRefused() { return false; }
    bool HasOutput() const { return FHasOutput; }

protected:
    bool FHasOutput = false;
};

// Writes the parts of text and tagged logs to a stream that its adapter provides. Without a stream (the
// adapter is closed) every write is dropped.
class TLogStreamWriter
{
public:
    explicit TLogStreamWriter(TLogHandler &handler);

    void SetStream(QIODevice *stream) { FStream = stream; }

    // The head of a text log: byte-order mark, title, description and date, each with CR LF.
    void WriteHeadLines();
    // The head of a tagged stream: signature, name, properties, time format and date, type name,
    // title, description.
    void WriteHeader();
    void WriteBegin();
    void WriteData();
    void WriteClear();
    void WriteSysMsg(const QString &value);
    // Tag 0 and the item's stream form, or, without an item, tag 1 and the text.
    void WriteItem(const QString &value, TLogItem *item);
    // The text and CR LF as UTF-8.
    void WriteItemText(const QString &value);

    // The date of a log header as the user's locale shows it: short date, long time.
    static QString DateText(const QDateTime &date);

private:
    void WriteProperties(QIODevice &stream) const;

    TLogHandler &FHandler;
    QIODevice *FStream = nullptr;
};

// An adapter that writes through a stream writer.
class TLogStreamAdapter : public TLogOutputAdapter
{
public:
    void Init(TLogHandler &handler) override;

protected:
    TLogHandler *FHandler = nullptr;
    std::unique_ptr<TLogStreamWriter> FWriter;
};

// The record tags of tagged log streams.
enum TLogTag : std::uint8_t
{
    tagItem = 0,
    tagText = 1,
    tagSysMsg = 2,
    tagSignature = 3,
    tagName = 4,
    tagProperties = 5,
    tagTimeFormat = 6,
    tagTypeName = 7,
    tagTitle = 8,
    tagDescription = 9,
    tagBegin = 10,
    tagData = 11,
    tagClear = 12
};

// "TLF" and the format version, behind tag 3.
inline constexpr char LogFileSignature[] = "TLF";
inline constexpr std::uint8_t LogFileVersion = 7;
