#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QIODevice;

class TTimeLogging;

// Log items: what the code that logs hands to a log handler, queued and later turned into a text line
// or a stream record on the log's own thread. Every protocol log has its log-type enumeration; the
// items of one enumeration form a family (TLogFamilyOf<T>) that shares the time format, the dump and
// list formats and the name table of the types.

// The kind of an item; the first byte of its stream form.
MORV_ENUM(TItemType, itDefault, itStrings, itDate, itBlank, itEmpty, itLine, itSection, itSystem, itError,
          itExcept, itFormat, itList, itDump);
// How the builders decorate an item. A caller may set only dtTicker and dtError afterwards.
MORV_ENUM(TDecorType, dtNormal, dtEmpty, dtSystem, dtTicker, dtError);
// What an item's time stamp counts: nothing, timer ticks of 1 ms to 1 µs since the format was set, or
// the time of day packed into 32 bits.
MORV_ENUM(TTimeFormat, tfNone, tfMilliSec, tf100us, tf10us, tfMikroSec, tfClock);
MORV_ENUM(TDumpType, dumpHex, dumpByte, dumpTiny, dumpChar, dumpHex2, dumpWord, dumpSmall);

struct TDumpFormat
{
    QString Prefix;
    QString Infix;
    QString Postfix;
    TDumpType DumpType = dumpHex;
};
using TDumpFormats = std::vector<TDumpFormat>;

struct TListFormat
{
    QString Prefix;
    QString Infix;
    QString Postfix;
};
using TListFormats = std::vector<TListFormat>;

class TLogHandler;
class TLogItem;
// Items are owned by their log's queue; builders keep further references to pending detail items, so
// an item dropped from a full queue stays valid while a builder still holds it.
using TLogItemPtr = std::shared_ptr<TLogItem>;
using TLogItems = std::vector<TLogItemPtr>;

// What the items of one log-type enumeration share. Set up while a log is configured; read by the log's
// threads. Every operation may be called from any thread.
class TLogFamily
{
public:
    TLogFamily();
    virtual ~TLogFamily();
    TLogFamily(const TLogFamily &) = delete;
    TLogFamily &operator=(const TLogFamily &) = delete;

    // The display name of a log type (its current text in the program-wide name table).
    virtual QString TypeName(int ordinal) const = 0;
    // The name of the log-type enumeration itself.
    virtual QString EnumTypeName() const = 0;
    // The name table in its stream form, written and read.
    virtual void NamesToStream(QIODevice &stream) const = 0;
    virtual void NamesFromStream(QIODevice &stream) = 0;

    // A changed format starts a new timer (1000 to 1 000 000 ticks per second) for the timer formats;
    // stamps taken before the change are not comparable with later ones.
    void SetTimeFormat(TTimeFormat value);
    TTimeFormat TimeFormat() const;
    // A time stamp of now in the current format (0 for tfNone).
    std::uint32_t Stamp() const;
    // "00:00:00.000" for tfClock, the timer count with thousands dots for the timer formats, empty
    // for tfNone.
    QString TimeString(std::uint32_t stamp) const;
    // Milliseconds from the stamp from to the stamp to. A stamp that lies before from (a clock time
    // across midnight, a timer that wrapped or was restarted) gives 0: a log line is never worth an error.
    std::uint32_t TimeSpan(std::uint32_t from, std::uint32_t to) const;

    void AddDumpFormats(const TDumpFormats &formats);
    void DelDumpFormats();

    // The log the dump formats are set up for: the handler created last, which starts without any
    // (its configuration registers them). A new log is configured before the log it replaces goes, so
    // a handler that goes empties the dump formats only while it is still the current one.
    void SetCurrentHandler(const TLogHandler *handler);
    void ReleaseHandler(const TLogHandler *handler);
    // Entry number (1-based) of the dump formats; the default format (no prefix, one blank between
    // the bytes, hexadecimal) for 0 or a number beyond the list.
    TDumpFormat DumpFormat(int number) const;
    void AddListFormats(const TListFormats &formats);
    // Entry number (1-based) of the list formats, none for 0 or beyond the list.
    std::optional<TListFormat> ListFormat(int number) const;
    // Dump formats, then list formats; reading replaces both.
    void FormatToStream(QIODevice &stream) const;
    void FormatFromStream(QIODevice &stream);

    // The item of the class that type stands for, read from stream. Raises "Invalid Stream-Log-Type"
    // for a type outside TItemType.
    std::unique_ptr<TLogItem> CreateItem(int itemType, QIODevice &stream) const;

private:
    struct TClock;
    std::shared_ptr<const TClock> Clock() const;

    mutable std::mutex FLock;
    std::shared_ptr<const TClock> FClock;
    const TLogHandler *FCurrentHandler = nullptr;
    TDumpFormats FDumpFormats;
    TListFormats FListFormats;
};

// The name table that gives the display names of a log-type enumeration: the identifiers without their
// lower-case prefix (ltTransmit: "Transmit"), renamed where a log's configuration says so.
template <class T>
using TLogNames = TEnumsStrings<T, TEnumSetOf<T>, TEnumFilterPrefix>;

template <class T>
class TLogFamilyOf final : public TLogFamily
{
    static_assert(TEnumInfo<T>::DeclaredCount <= 256, "a log type travels as one byte");

public:
    static TLogFamilyOf &Instance()
    {
        static TLogFamilyOf family;
        return family;
    }

    QString TypeName(int ordinal) const override
    {
        return TLogNames<T>::AsString(TEnumCast<T>::ToEnum(ordinal));
    }
    QString EnumTypeName() const override { return TEnumInfo<T>::TypeName(); }
    void NamesToStream(QIODevice &stream) const override { TLogNames<T>::List().ToStream(stream); }
    void NamesFromStream(QIODevice &stream) override { TLogNames<T>::List().FromStream(stream); }

private:
    TLogFamilyOf() = default;
};

// The family and the two log types an item is created with: its own type and, for a detail item, the
// type of the line it belongs to (the null value, ordinal 0, otherwise).
struct TLogKind
{
    const TLogFamily *Family;
    std::uint8_t Type = 0;
    std::uint8_t Ref = 0;
};

template <class T>
TLogKind LogKind(T type, T ref = T{})
{
    return {&TLogFamilyOf<T>::Instance(), std::uint8_t(type), std::uint8_t(ref)};
}

// One log item. Created on the logging thread, then read only by the log's builder thread; only the
// formatted item stores its formatting results back (on the builder thread).
class TLogItem
{
public:
    virtual ~TLogItem();
    TLogItem(const TLogItem &) = delete;
    TLogItem &operator=(const TLogItem &) = delete;

    const TLogFamily &Family() const { return *FFamily; }
    std::uint32_t LogTime() const { return FLogTime; }
    std::uint32_t Level() const { return FLevel; }
    std::uint32_t Flags() const { return FFlags; }
    void SetFlags(std::uint32_t value) { FFlags = value; }
    TDecorType Decoration() const { return FDecoration; }
    // Only dtTicker and dtError may be set afterwards; another value raises ERangeError.
    void SetDecoration(TDecorType value);

    virtual TItemType ItemType() const = 0;
    virtual QString Text() = 0;
    // The item refers to the line of another log type, into which a text log merges it.
    bool IsDetail() const { return FRefType != 0; }
    QString TypeName() const { return FFamily->TypeName(FLogType); }
    int TypeNumb() const { return FLogType; }
    bool TypeIsNull() const { return FLogType == 0; }
    int RefNumb() const { return FRefType; }
    QString TimeString() const { return FFamily->TimeString(FLogTime); }
    // Milliseconds from lastTime to this item's stamp; 0 when lastTime is later.
    std::uint32_t TimeSpan(std::uint32_t lastTime) const { return FFamily->TimeSpan(lastTime, FLogTime); }

    // The text with the texts of the pending details that belong to it (those before this item in
    // items, or all when it is not there), each merged with its own details in turn; every merged
    // detail's entry is cleared. Non-empty texts joined by one blank.
    virtual QString Merge(TLogItems &items);
    // Clears every detail of this item in items (those before it, or all when it is not there), with
    // their own details.
    void Cancel(TLogItems &items);

    // Item type, decoration, log type, reference type, flags, time, level, then the class's own part.
    virtual void ToStream(QIODevice &stream);
    // Everything after the item type, which the reader has already taken to choose the class.
    virtual void FromStream(QIODevice &stream);

protected:
    // Stamps the time in the family's time format.
    TLogItem(const TLogKind &kind, TDecorType decoration, std::uint32_t level);
    // An item to be filled from a stream.
    TLogItem(const TLogFamily &family, TDecorType decoration);

    // The merged texts of this item's details in items, each entry cleared.
    QStringList MergeDetails(TLogItems &items);

private:
    qsizetype DetailLimit(const TLogItems &items) const;
    // Calls take for every detail of this item in items, then clears its entry.
    void TakeDetails(TLogItems &items, const std::function<void(TLogItem &detail)> &take);

    const TLogFamily *FFamily;
    std::uint32_t FLogTime = 0;
    std::uint32_t FLevel = 0;
    std::uint32_t FFlags = 0;
    TDecorType FDecoration;
    std::uint8_t FLogType = 0;
    std::uint8_t FRefType = 0;
};
