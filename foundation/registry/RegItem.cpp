/*
 * Carries out the type-independent work of registry items: it walks a node's chain, decides by
 * flags and sync state which items to read, write or default, and leaves the value transfer to
 * virtual methods. MarkSynced records the state that later comparisons use, and IsChanged caches
 * its answer, so ResetChanged must run over the chain before a new pass can notice later changes
 * to the variables. Numbered value names and storage kinds are worked out here too.
 */
#include "foundation/registry/RegItem.h"

#include "foundation/registry/RegNode.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString Text(const char *source)
{
    return QCoreApplication::translate("RegItem", source);
}

const QRegularExpression &IndexPlaceholder()
{
    static const QRegularExpression placeholder(QStringLiteral("%(0?)(\\d*)(?:\\.(\\d+))?d"));
    return placeholder;
}

} // namespace

// Each flag reverses one owner mode and has no effect under the other; an item with both flags
// therefore inverts whatever its owner says.
int TRegComp::AdjustDefaultMode(int ownerMode) const
{
    if (ownerMode == 1 && FFlags.Contains(rfNoDefault))
        return 0;
    if (ownerMode == 0 && FFlags.Contains(rfHasDefault))
        return 1;
    return ownerMode;
}

QString FormatIndexName(const QString &pattern, int index)
{
    const QRegularExpressionMatch match = IndexPlaceholder().match(pattern);
    if (!match.hasMatch())
        return pattern;
    const int width = match.captured(2).toInt();
    const int digits = match.captured(3).toInt();
    // Precision pads the digits before the sign is added: "%.3d" with -7 gives "-007". Widening to
    // 64 bits keeps qAbs from overflowing on the smallest int.
    QString number = QString::number(qAbs(qint64(index))).rightJustified(digits, QLatin1Char('0'));
    if (index < 0)
        number.prepend(QLatin1Char('-'));
    // The width counts the sign as well, so "%4d" with -7 gives two blanks and "-7". An absent
    // width was read as 0 and pads nothing.
    number = number.rightJustified(width, match.captured(1).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0'));
    return QString(pattern).replace(match.capturedStart(), match.capturedLength(), number);
}

TRegTypeDef StorageKind(TRegFlags flags)
{
    const bool asString = flags.Contains(rfAsString);
    const bool asBinary = flags.Contains(rfAsBinary);
    const bool asExtra = flags.Contains(rfAsExtra);
    if ((asString && asBinary) || (asExtra && (asString || asBinary)))
        throw ERegistry(Text("invalid Flags"));
    if (asBinary)
        return rtdBinary;
    if (asString)
        return rtdString;
    return asExtra ? rtdExtra : rtdNative;
}

void RaiseInvalidCast()
{
    throw Exception(Text("Ungültige Typumwandlung"));
}

TRegItem<void>::TRegItem(const QString &name, TRegFlags flags, std::unique_ptr<TRegItem<>> next)
    : TRegComp(flags), FName(name), FNext(std::move(next))
{
    if (flags.Intersects({rfDefAllowed, rfDefHKCU, rfDefHKLM, rfSetDual}))
        throw ERegistry(Text("Flags bei Item (%1) nicht erlaubt").arg(name));
}

int TRegItem<void>::GetDefaultMode() const
{
    return AdjustDefaultMode(FOwner ? FOwner->GetDefaultMode() : 1);
}

bool TRegItem<void>::IsHomeRoot() const
{
    return !FOwner || FOwner->IsHomeRoot();
}

QString TRegItem<void>::IndexName(int index) const
{
    return FormatIndexName(FName, GetFlag(rfOneBased) ? index + 1 : index);
}

bool TRegItem<void>::Clean()
{
    // The recursion cleans the tail first, so when the next item is unlinked, the successor taken
    // over from it is already one that stays.
    if (FNext && FNext->Clean())
        FNext = std::move(FNext->FNext);
    return GetFlag(rfRemove);
}

void TRegItem<void>::SetOwner(TRegNode *owner)
{
    for (TRegItem<> *item = this; item; item = item->FNext.get())
        item->FOwner = owner;
}

void TRegItem<void>::CheckIndexName(const QString &name)
{
    // A placeholder contains "%", which its replacement never does, so an unchanged result proves
    // that there is none.
    if (FormatIndexName(name, 1000) == name)
        throw ERegistry(Text("Im Bezeichner für \"%1\" fehlt ein Platzhalter für den Index").arg(name));
}

bool TRegItem<void>::Readable(TRegFlags activeSwitches) const
{
    return !Excluded(activeSwitches) && !FFlags.Intersects({rfDisabled, rfWriteOnly});
}

bool TRegItem<void>::Writable(TRegFlags activeSwitches) const
{
    return !Excluded(activeSwitches) && !FFlags.Intersects({rfDisabled, rfReadOnly});
}

bool TRegItem<void>::Storable() const
{
    return !FFlags.Intersects({rfDisabled, rfReadOnly, rfWriteOnly});
}

void TRegItem<void>::WriteList(TRegistry &reg, TRegFlags activeSwitches)
{
    for (TRegItem<> *item = this; item; item = item->Next()) {
        if (!item->Writable(activeSwitches))
            continue;
        bool write = true;
        // rfWriteEver bypasses the existence test too. On a root other than the home root the item
        // is written even if unchanged, because the sync state describes the home root alone.
        if (!item->GetFlag(rfWriteEver)) {
            if (item->GetFlag(rfExistOnly) && !reg.ValueExists(item->Name()))
                write = false;
            else if (item->IsHomeRoot())
                write = item->IsChanged();
        }
        if (write) {
            item->Write(reg, activeSwitches);
            item->MarkSynced();
        }
    }
}

void TRegItem<void>::ReadList(TRegistry &reg, TRegFlags activeSwitches)
{
    for (TRegItem<> *item = this; item; item = item->Next()) {
        if (!item->Readable(activeSwitches))
            continue;
        item->Read(reg, activeSwitches);
        item->MarkSynced();
    }
}

void TRegItem<void>::PrepareList(TRegFlags activeSwitches, bool takeSync)
{
    for (TRegItem<> *item = this; item; item = item->Next()) {
        if (!item->Readable(activeSwitches))
            continue;
        item->Default();
        if (takeSync)
            item->MarkSynced();
    }
}

bool TRegItem<void>::NeedsWrite(TRegFlags activeSwitches)
{
    for (TRegItem<> *item = this; item; item = item->Next()) {
        if (!item->Writable(activeSwitches))
            continue;
        // An unchanged value that differs from its default still counts as needing a write; one
        // such item is enough to end the walk.
        const bool untouched =
            !item->GetFlag(rfWriteEver) && item->IsHomeRoot() && !item->IsChanged() && item->EqualsDefault();
        if (!untouched)
            return true;
    }
    return false;
}

void TRegItem<void>::ResetChanged()
{
    for (TRegItem<> *item = this; item; item = item->Next())
        item->FIsEqVal = false;
}

void TRegItem<void>::MarkSynced()
{
    if (!IsHomeRoot())
        return;
    // Must precede Sync: the base TakeSync clears the flag again, so an item that keeps no copy of
    // its value stays unsynced.
    FIsSync = true;
    Sync();
}

bool TRegItem<void>::IsChanged()
{
    // Compares once and keeps the result until ResetChanged, so NeedsWrite and a following
    // WriteList get the same answer.
    if (!FIsEqVal) {
        FIsEqual = IsUnchanged();
        FIsEqVal = true;
    }
    return !FIsEqual;
}

void TRegItem<void>::Default()
{
    if (GetDefaultMode() == 0)
        StoreDefault();
    else
        LoadDefault();
}

void TRegItem<void>::PackBits(QBitArray &bits, int &position)
{
    const quint64 value = GetBits();
    if (bits.size() < position + FBitSize)
        bits.resize(position + FBitSize);
    // Lowest bit first: the value 5 in 8 bits at position 1 sets bits 1 and 3 and moves position
    // to 9. Bits from 64 on are stored as 0, since shifting a quint64 that far is undefined.
    for (int i = 0; i < FBitSize; ++i)
        bits.setBit(position + i, i < 64 && ((value >> i) & 1));
    position += FBitSize;
}

void TRegItem<void>::UnpackBits(const QBitArray &bits, int &position)
{
    quint64 value = 0;
    // Bits past the end of the array read as 0. The position still advances by the full width
    // below, which keeps the following items aligned with PackBits.
    for (int i = 0; i < FBitSize && i < 64; ++i)
        if (position + i < bits.size() && bits.testBit(position + i))
            value |= quint64(1) << i;
    position += FBitSize;
    SetBits(value);
}

void TRegItem<void>::RaiseNullPointer() const
{
    throw ERegistry(Text("Null-Pointer bei TRegItem.Value \"%1\"").arg(Name()));
}
