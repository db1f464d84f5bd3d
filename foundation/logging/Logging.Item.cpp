/*
 * Keeps what the items of one log-type enumeration share and gives items their stamps, stream form
 * and merging of details. An item built by logging code takes its stamp from the family; texts and
 * spans of stamps are later worked out with the clock the family has then. One lock guards the
 * clock pointer, the format lists and the current handler. For stored items, CreateItem chooses
 * the class by the type byte and the item reads the rest itself. Details wait in a list until
 * their line merges or cancels them, which empties their entries, nested details included.
 */
#include "foundation/logging/Logging.Item.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/ClockTime.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/TextUtils.h"
#include "foundation/base/TimeLogging.h"
#include "foundation/logging/Logging.Items.h"
#include "foundation/logging/Logging.Stream.h"

#include <limits>

// ---- TLogFamily ------------------------------------------------------------------------------------

// The time format with its timer; replaced as a whole, so that a stamp or a span taken on another
// thread always sees a format and the timer that belongs to it.
struct TLogFamily::TClock
{
    TTimeFormat Format = tfNone;
    // Null for tfNone and tfClock, which need no running timer.
    std::unique_ptr<TTimeLogging> Timer;
};

namespace {

// Ticks per second of a timer format; 0 tells SetTimeFormat to create no timer.
std::uint32_t Resolution(TTimeFormat format)
{
    switch (format) {
    case tfMilliSec:
        return 1000;
    case tf100us:
        return 10000;
    case tf10us:
        return 100000;
    case tfMikroSec:
        return 1000000;
    default:
        return 0;
    }
}

int TimeDigits(TTimeFormat format)
{
    // Rests on the declaration order of TTimeFormat: tfMilliSec gives 6, tfMikroSec 9.
    return 5 + int(format);
}

} // namespace

// Starts with a tfNone clock, so that Clock() has one to return before any format is set.
TLogFamily::TLogFamily() : FClock(std::make_shared<TClock>())
{}

TLogFamily::~TLogFamily() = default;

std::shared_ptr<const TLogFamily::TClock> TLogFamily::Clock() const
{
    // The lock covers only the copy of the pointer; the caller's reference keeps the clock and its
    // timer alive when SetTimeFormat replaces them meanwhile.
    const std::lock_guard lock(FLock);
    return FClock;
}

void TLogFamily::SetTimeFormat(TTimeFormat value)
{
    // An unchanged format keeps the running timer, so stamps already taken stay comparable.
    if (TimeFormat() == value)
        return;
    // Filled completely before it is published, because readers use a clock without holding the
    // lock.
    auto clock = std::make_shared<TClock>();
    clock->Format = value;
    if (const std::uint32_t resolution = Resolution(value))
        clock->Timer = std::make_unique<TTimeLogging>(resolution);
    const std::lock_guard lock(FLock);
    FClock = std::move(clock);
}

TTimeFormat TLogFamily::TimeFormat() const
{
    return Clock()->Format;
}

std::uint32_t TLogFamily::Stamp() const
{
    const auto clock = Clock();
    if (clock->Format == tfClock)
        return ClockTimeNow();
    if (clock->Timer)
        return std::uint32_t(clock->Timer->TimeStamp());
    // Only the low 32 bits of the count are kept: at 1000000 ticks per second they wrap after
    // about 71 minutes, which TimeSpan allows for.
    return 0;
}

QString TLogFamily::TimeString(std::uint32_t stamp) const
{
    // The stamp does not record its format, so one taken under an earlier format is read here as
    // if it belonged to the present one.
    const auto clock = Clock();
    if (clock->Format == tfClock)
        return ClockTimeToText(stamp);
    if (clock->Timer)
        return clock->Timer->AsString(stamp, TimeDigits(clock->Format), true);
    return QString();
}

std::uint32_t TLogFamily::TimeSpan(std::uint32_t from, std::uint32_t to) const
{
    const auto clock = Clock();
    if (clock->Format == tfClock) {
        const std::uint32_t start = ClockTimeToMSec(from);
        const std::uint32_t end = ClockTimeToMSec(to);
        return end > start ? end - start : 0;
    }
    if (clock->Timer) {
        // Stamps are compared by unsigned difference; a difference in the upper half is a stamp
        // that lies before from.
        const std::uint32_t ticks = to - from;
        // A wrap between the stamps does no harm: from 4294967290 to 4 is 10 ticks. From 10 to 4
        // gives 4294967290, which is above 2147483647 and so counts as earlier.
        if (ticks > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
            return 0;
        // Multiplied in 64 bits, since 32 would overflow from 4294968 ticks on. Part milliseconds
        // are cut off: 2500 ticks at 1000000 per second give 2.
        return std::uint32_t(std::uint64_t(ticks) * 1000 / clock->Timer->Resolution());
    }
    return 0;
}

void TLogFamily::AddDumpFormats(const TDumpFormats &formats)
{
    const std::lock_guard lock(FLock);
    // Appended at the end, so numbers already in use still name the same entries.
    FDumpFormats.insert(FDumpFormats.end(), formats.begin(), formats.end());
}

void TLogFamily::DelDumpFormats()
{
    const std::lock_guard lock(FLock);
    FDumpFormats.clear();
}

void TLogFamily::SetCurrentHandler(const TLogHandler *handler)
{
    const std::lock_guard lock(FLock);
    FCurrentHandler = handler;
    // Only the dump formats go; the list formats stay for the new handler.
    FDumpFormats.clear();
}

void TLogFamily::ReleaseHandler(const TLogHandler *handler)
{
    const std::lock_guard lock(FLock);
    if (FCurrentHandler != handler)
        return;
    FCurrentHandler = nullptr;
    FDumpFormats.clear();
}

TDumpFormat TLogFamily::DumpFormat(int number) const
{
    const std::lock_guard lock(FLock);
    // Number 1 is index 0. The test for a positive number comes first, as a negative one would
    // turn into a huge std::size_t.
    if (number > 0 && std::size_t(number) <= FDumpFormats.size())
        return FDumpFormats[std::size_t(number) - 1];
    return TDumpFormat{QString(), QStringLiteral(" "), QString(), dumpHex};
}

void TLogFamily::AddListFormats(const TListFormats &formats)
{
    const std::lock_guard lock(FLock);
    FListFormats.insert(FListFormats.end(), formats.begin(), formats.end());
}

std::optional<TListFormat> TLogFamily::ListFormat(int number) const
{
    const std::lock_guard lock(FLock);
    if (number > 0 && std::size_t(number) <= FListFormats.size())
        return FListFormats[std::size_t(number) - 1];
    return std::nullopt;
}

void TLogFamily::FormatToStream(QIODevice &stream) const
{
    TDumpFormats dumps;
    TListFormats lists;
    {
        // Copied so that the lock is not held while the stream is written; Stamp needs the same
        // lock, and logging threads would wait for the device.
        const std::lock_guard lock(FLock);
        dumps = FDumpFormats;
        lists = FListFormats;
    }
    // The count travels as one byte, so a list can have at most 255 entries in the stream.
    WriteByteValue(stream, CheckedNarrow<std::uint8_t>(dumps.size()));
    for (const TDumpFormat &format : dumps) {
        WriteLogText(stream, format.Prefix);
        WriteLogText(stream, format.Infix);
        WriteLogText(stream, format.Postfix);
        WriteByteValue(stream, std::uint8_t(format.DumpType));
    }
    WriteByteValue(stream, CheckedNarrow<std::uint8_t>(lists.size()));
    for (const TListFormat &format : lists) {
        WriteLogText(stream, format.Prefix);
        WriteLogText(stream, format.Infix);
        WriteLogText(stream, format.Postfix);
    }
}

void TLogFamily::FormatFromStream(QIODevice &stream)
{
    // Read into local lists first: when a read or the type check raises, the family keeps the
    // formats it had.
    TDumpFormats dumps(ReadByteValue(stream));
    for (TDumpFormat &format : dumps) {
        format.Prefix = ReadShortUtf8Text(stream);
        format.Infix = ReadShortUtf8Text(stream);
        format.Postfix = ReadShortUtf8Text(stream);
        const int type = ReadByteValue(stream);
        if (type > dumpSmall)
            throw ERangeError();
        format.DumpType = TDumpType(type);
    }
    TListFormats lists(ReadByteValue(stream));
    for (TListFormat &format : lists) {
        format.Prefix = ReadShortUtf8Text(stream);
        format.Infix = ReadShortUtf8Text(stream);
        format.Postfix = ReadShortUtf8Text(stream);
    }
    // Both lists change under one lock, so FormatToStream cannot copy a new list beside an old
    // one.
    const std::lock_guard lock(FLock);
    FDumpFormats = std::move(dumps);
    FListFormats = std::move(lists);
}

std::unique_ptr<TLogItem> TLogFamily::CreateItem(int itemType, QIODevice &stream) const
{
    std::unique_ptr<TLogItem> item;
    switch (itemType) {
    case itDefault:
        item = std::make_unique<TLogText>(*this);
        break;
    case itStrings:
        item = std::make_unique<TLogStrings>(*this);
        break;
    case itDate:
        item = std::make_unique<TLogDate>(*this);
        break;
    case itBlank:
        item = std::make_unique<TLogBlank>(*this);
        break;
    case itEmpty:
        item = std::make_unique<TLogEmpty>(*this);
        break;
    case itLine:
        item = std::make_unique<TLogLine>(*this);
        break;
    case itSection:
        item = std::make_unique<TLogSection>(*this);
        break;
    case itSystem:
        item = std::make_unique<TLogSystem>(*this);
        break;
    case itError:
        item = std::make_unique<TLogError>(*this);
        break;
    case itExcept:
        item = std::make_unique<TLogException>(*this);
        break;
    case itFormat:
        item = std::make_unique<TLogTextFmt>(*this);
        break;
    case itList:
        item = std::make_unique<TLogListItem>(*this);
        break;
    case itDump:
        item = std::make_unique<TLogDump>(*this);
        break;
    default:
        throw Exception(QStringLiteral("Invalid Stream-Log-Type"));
    }
    // Continues at the decoration byte, as the type byte is already taken. If reading raises, the
    // half-filled item is freed here.
    item->FromStream(stream);
    return item;
}

// ---- TLogItem --------------------------------------------------------------------------------------

TLogItem::TLogItem(const TLogKind &kind, TDecorType decoration, std::uint32_t level)
    : FFamily(kind.Family), FLogTime(kind.Family->Stamp()), FLevel(level), FDecoration(decoration),
      FLogType(kind.Type), FRefType(kind.Ref)
{}

// Takes no stamp, unlike the other constructor: the time stays 0 until FromStream brings the
// stored one.
TLogItem::TLogItem(const TLogFamily &family, TDecorType decoration)
    : FFamily(&family), FDecoration(decoration)
{}

TLogItem::~TLogItem() = default;

void TLogItem::SetDecoration(TDecorType value)
{
    // Works because dtTicker and dtError are neighbours in TDecorType; a value declared between
    // them would be let through.
    if (value < dtTicker || value > dtError)
        throw ERangeError();
    FDecoration = value;
}

// A detail inside the list gets its own index, which is below the limit of the item that took it;
// this ends the recursion of Merge and Cancel.
qsizetype TLogItem::DetailLimit(const TLogItems &items) const
{
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        if (items[std::size_t(i)].get() == this)
            return i;
    return qsizetype(items.size());
}

// Example: the list holds A (type 3, reference 2) and B (type 2, reference 1), and a line of type
// 1 outside the list collects. A is passed over, B is taken, and B's own Merge then takes A from
// the entries before it.
void TLogItem::TakeDetails(TLogItems &items, const std::function<void(TLogItem &detail)> &take)
{
    const qsizetype limit = DetailLimit(items);
    for (qsizetype i = 0; i < limit; ++i) {
        TLogItemPtr &entry = items[std::size_t(i)];
        if (!entry || entry->RefNumb() != TypeNumb())
            continue;
        // Taken before the entry is cleared, so that its own details before it still count as such.
        const TLogItemPtr detail = entry;
        take(*detail);
        // Emptied, not erased, so the indexes and limits of this loop and of the nested calls stay
        // valid.
        entry.reset();
    }
}

QStringList TLogItem::MergeDetails(TLogItems &items)
{
    QStringList texts;
    TakeDetails(items, [&](TLogItem &detail) { texts.append(detail.Merge(items)); });
    return texts;
}

QString TLogItem::Merge(TLogItems &items)
{
    // The item's own text leads, then its details in list order, each followed by its own details.
    QStringList texts{Text()};
    texts += MergeDetails(items);
    return JoinStrings(texts, QStringLiteral(" "));
}

void TLogItem::Cancel(TLogItems &items)
{
    // Walks the list as Merge does, but asks no item for its text.
    TakeDetails(items, [&](TLogItem &detail) { detail.Cancel(items); });
}

void TLogItem::ToStream(QIODevice &stream)
{
    // The order and width of these fields must match FromStream, except for this first byte, which
    // is read before the item exists.
    WriteByteValue(stream, std::uint8_t(ItemType()));
    WriteByteValue(stream, std::uint8_t(FDecoration));
    WriteByteValue(stream, FLogType);
    WriteByteValue(stream, FRefType);
    WriteUInt32(stream, FFlags);
    WriteUInt32(stream, FLogTime);
    WriteUInt32(stream, FLevel);
}

void TLogItem::FromStream(QIODevice &stream)
{
    const int decoration = ReadByteValue(stream);
    if (decoration > dtError)
        throw ERangeError();
    // Set directly, because SetDecoration would refuse dtNormal, dtEmpty and dtSystem, which
    // stored items may have.
    FDecoration = TDecorType(decoration);
    FLogType = ReadByteValue(stream);
    FRefType = ReadByteValue(stream);
    FFlags = ReadUInt32(stream);
    // Kept as written; TimeString gives the right text only if the family has the time format the
    // stamp was taken in.
    FLogTime = ReadUInt32(stream);
    FLevel = ReadUInt32(stream);
}
