/*
 * Reads and writes the watched places of a box in queued tasks and keeps the list of watches in
 * step with the current symbol table. ReadData and WriteData capture symbol, offset and value, the
 * task runs the DoReadData or DoWriteData of the item's class, and the result is applied on the
 * main thread. The pending, reading and write counters have no lock, so items must be used from
 * that thread. Tasks share ownership of their item, so a removed item outlives its list entry
 * until its last task ends.
 */
#include "servicetools/Debugger.Watch.h"

#include "box/drivers/Sensor.API.h"
#include "box/protocol/Sensor.Errors.h"
#include "servicetools/Debugger.Model.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Watch", text);
}

// A watch shows at most this much of a larger symbol.
constexpr int MaxWatchBytes = 128;
constexpr std::uint32_t MaxPort = 255;

bool IsConfig(TSymbDevice device)
{
    return device == devConfig || device == devConf3;
}

// The parameter and index of a configuration symbol's address.
uint8_t ParamOf(const TSymbol &symbol)
{
    // A configuration address packs three numbers: 0x0C0302 is parameter 12, index 3 and, in the
    // lowest byte, 2.
    return uint8_t(symbol.Address() >> 16);
}

uint8_t ParamIndexOf(const TSymbol &symbol)
{
    return uint8_t(symbol.Address() >> 8);
}

TKonfTyp WidthOf(unsigned size)
{
    // A size of 3 travels as ktLong too.
    return size == 1 ? ktByte : size == 2 ? ktWord : ktLong;
}

// The bytes of a reply: what the box says it sent, never more than was asked for.
QByteArray ReplyBytes(const TDirekt &reply, int asked)
{
    // The length comes from the box, so it is bounded by the request and by the reply buffer
    // before any byte is copied.
    const int count = std::clamp<int>(reply.Adresse.Laenge, 0, std::min<int>(asked, int(kDirectDataSize)));
    return QByteArray(reinterpret_cast<const char *>(reply.Data.data()), count);
}
} // namespace

// ---- TWatchItem --------------------------------------------------------------------------------------

TWatchItem::TWatchItem(TWatchModel &model, TKey key, TSymbolPtr symbol, std::uint32_t offset, TEndian endian)
    : FModel(model), FKey(std::move(key)), FSymbol(std::move(symbol)), FOffset(offset), FEndian(endian)
{}

TWatchItem::~TWatchItem() = default;

bool TWatchItem::HasNumber() const
{
    return FSymbol->Size() >= 1 && FSymbol->Size() <= 4;
}

void TWatchItem::SetData(const QByteArray &value)
{
    FData = value;
    // Keeps FNumber in step with the bytes; an empty reply counts as 0. A symbol of size 0 or
    // above 4 lives in FData alone.
    if (HasNumber())
        FNumber = FData.isEmpty() ? 0 : FSymbol->Coder().AsNumber(FData, FEndian);
}

void TWatchItem::SetNumber(std::uint32_t value)
{
    FNumber = value;
    if (!HasNumber())
        return;
    // The buffer only grows here, so that a number entered before the first read still has bytes
    // for WriteData to send.
    if (FData.size() < int(FSymbol->Size()))
        FData.resize(int(FSymbol->Size()), '\0');
    FSymbol->Coder().AsBytes(value, FData, FEndian);
}

QString TWatchItem::AsString() const
{
    if (!FError.isEmpty())
        return FError;
    const TCoder &coder = FSymbol->Coder();
    // Raw bytes and strings are formatted from FData, other types from FNumber; this is why both
    // setters keep the two in step.
    if (FSymbol->DataType() == dtNone || FSymbol->DataType() == dtString)
        return coder.AsString(FData, FEndian, false);
    return coder.AsString(FNumber);
}

bool TWatchItem::CanLink() const
{
    return FSymbol->Size() == 2 || FSymbol->Size() == 4;
}

QString TWatchItem::AddrString() const
{
    int digits = 4;
    // The digits are a minimum width: port 5 shows as 0x05, while a longer address is not cut.
    switch (FSymbol->Device()) {
    case devRAM:
        digits = 8;
        break;
    case devROM:
    case devSensor:
    case devPorts:
        digits = 2;
        break;
    default:
        break;
    }
    return QStringLiteral("0x%1").arg(FSymbol->Address() + FOffset, digits, 16, QLatin1Char('0'));
}

void TWatchItem::Rebind(TSymbolPtr symbol, std::uint32_t offset)
{
    // Compared before FSymbol is replaced. With an unchanged size the old value stays visible
    // until the next read; with another size its bytes would no longer fit the symbol.
    const bool resized = symbol->Size() != FSymbol->Size();
    FSymbol = std::move(symbol);
    FOffset = offset;
    if (resized) {
        FData.clear();
        FNumber = 0;
    }
}

void TWatchItem::Queue(std::function<void()> body, std::function<void()> onMain)
{
    ++FPending;
    // shared_from_this needs an item owned by a shared_ptr, as Make creates it. The shared self is
    // also what keeps the plain this in the callers' lambdas valid.
    FModel.AddTask([self = shared_from_this(), body = std::move(body), onMain = std::move(onMain)]() mutable {
        // An error is held back until the main-thread part has run, otherwise FPending would stay
        // raised and FReading would block later reads.
        std::exception_ptr error;
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
        // Fetched beforehand because self is reset inside the Synchronize call that runs on this
        // model.
        TWatchModel &model = self->FModel;
        // The item is let go on the main thread: a removed item ends there, after its last task.
        model.Synchronize([&] {
            --self->FPending;
            if (!self->FDisabled)
                onMain();
            self.reset();
        });
        if (error)
            std::rethrow_exception(error);
    });
}

bool TWatchItem::ReadData(TUpdate update)
{
    // One read per item at a time, so a slow box does not pile up tasks; update is not called for
    // the refused read.
    if (FReading)
        return false;
    FReading = true;
    // The task reads the symbol it was queued for, whatever a reload does to the item meanwhile.
    auto result = std::make_shared<std::pair<TReading, QString>>();
    Queue(
        [this, symbol = FSymbol, offset = FOffset, result] {
            // An ESensor becomes the text shown in place of the value; other exceptions pass on to
            // Queue, which rethrows them in the task.
            try {
                result->first = DoReadData(*symbol, offset);
            } catch (const ESensor &error) {
                result->second = error.message();
            }
        },
        [this, symbol = FSymbol, result, update = std::move(update), writes = FWrites] {
            FReading = false;
            // Rebind has replaced the symbol meanwhile, so these bytes belong to the old table.
            // FReading is already cleared, and the next read fetches the new place.
            if (symbol != FSymbol)
                return;
            // A write queued while this read was under way came after it on the box: the bytes read are
            // older than the value written and would show what the box no longer holds.
            if (writes == FWrites)
                Apply(result->first, result->second);
            if (update)
                update();
        });
    return true;
}

void TWatchItem::Apply(const TReading &reading, const QString &error)
{
    // A failed read keeps the last value beneath the error text; the next good read clears the
    // text.
    FError = error;
    if (!error.isEmpty())
        return;
    if (reading.Number)
        SetNumber(*reading.Number);
    else
        SetData(reading.Data);
}

void TWatchItem::WriteData()
{
    // Counted when queued, not when done: a read that captured 4 finds 5 afterwards and drops its
    // bytes.
    ++FWrites;
    // The value is copied now, so later edits or reads do not change what this task sends.
    Queue([this, symbol = FSymbol, offset = FOffset,
           value = TValue{FData, FNumber}] { DoWriteData(*symbol, offset, value); },
          [] {});
}

TWatchItem::TReading TWatchItem::DoReadData(const TSymbol &symbol, std::uint32_t offset) const
{
    // Without the feature an empty reading results, which Apply turns into no bytes and the number
    // 0.
    if (!FModel.Capabilities().Has(featureDebug))
        return {};
    TAdresse adresse;
    symbol.BoxAddress(adresse);
    adresse.Stelle += offset;
    // For a symbol of 300 bytes the request asks for the first 128.
    adresse.Laenge = uint16_t(std::min<int>(adresse.Laenge, MaxWatchBytes));
    return {ReplyBytes(FModel.GetDirect(adresse, ltDebPoll), adresse.Laenge), std::nullopt};
}

void TWatchItem::DoWriteData(const TSymbol &symbol, std::uint32_t offset, const TValue &value) const
{
    // A watch that has neither been read nor given a value holds no bytes and writes nothing.
    if (!FModel.Capabilities().Has(featureDebug) || value.Data.isEmpty())
        return;
    TDirekt direkt;
    symbol.BoxAddress(direkt);
    direkt.Adresse.Stelle += offset;
    // Only the bytes the watch holds: a watch cut to its first bytes leaves the rest of the symbol alone.
    direkt.Adresse.Laenge = uint16_t(std::min<int>(direkt.Adresse.Laenge, value.Data.size()));
    direkt.SetBytes(value.Data.left(direkt.Adresse.Laenge), 0);
    FModel.SetDirect(direkt);
}

// ---- TWatchPort --------------------------------------------------------------------------------------

namespace {
uint8_t PortOf(const TSymbol &symbol)
{
    // Checked before the cast, which would turn port 256 into port 0. On a read the message
    // appears as the watch's text.
    if (symbol.Address() > MaxPort)
        throw ESensor(
            Tr("Port %1 gibt es nicht: die Box hat Ports bis %2.").arg(symbol.Address()).arg(MaxPort));
    return uint8_t(symbol.Address());
}
} // namespace

TWatchItem::TReading TWatchPort::DoReadData(const TSymbol &symbol, std::uint32_t) const
{
    if (!FModel.Capabilities().Has(featureHasPorts))
        return {};
    const TDirekt reply = FModel.GetDirect({dvPorts, PortOf(symbol), 0}, ltDebPoll);
    // A port's value travels in the address itself, above the port number: a Stelle of 0x3A05 is
    // port 5 with value 0x3A.
    return {{}, (reply.Adresse.Stelle >> 8) & 0xFF};
}

void TWatchPort::DoWriteData(const TSymbol &symbol, std::uint32_t, const TValue &value) const
{
    if (!FModel.Capabilities().Has(featureHasPorts))
        return;
    TDirekt direkt;
    // Packs port and value the way the read unpacks them; bits of the number above the lowest
    // eight are dropped.
    direkt.Adresse = {dvPorts, PortOf(symbol) | (value.Number & 0xFF) << 8, 0};
    FModel.SetDirect(direkt);
}

// ---- TWatchConfig ------------------------------------------------------------------------------------

TWatchConfig::TWatchConfig(TWatchModel &model, TKey key, TSymbolPtr symbol)
    : TWatchItem(model, std::move(key), std::move(symbol), 0, TEndian::Little)
{}

QString TWatchConfig::AddrString() const
{
    const std::uint32_t address = Symbol().Address();
    // The lowest address byte is shown only when set: 0x0C0300 gives 12:3 and 0x0C0302 gives
    // 12:3.2.
    const uint8_t sub = uint8_t(address);
    if (sub == 0)
        return QStringLiteral("%1:%2").arg(ParamOf(Symbol())).arg(ParamIndexOf(Symbol()));
    return QStringLiteral("%1:%2.%3").arg(ParamOf(Symbol())).arg(ParamIndexOf(Symbol())).arg(sub);
}

TWatchItem::TReading TWatchConfig::DoReadData(const TSymbol &symbol, std::uint32_t) const
{
    // Must choose number or bytes by the same sizes as HasNumber and DoWriteData, since SetNumber
    // ignores the bytes of other sizes.
    if (symbol.Size() >= 1 && symbol.Size() <= 4)
        return {
            {},
            std::uint32_t(FModel.GetConfig(ParamOf(symbol), ParamIndexOf(symbol), WidthOf(symbol.Size())))};
    return {FModel.GetConfigBytes(ParamOf(symbol), ParamIndexOf(symbol)), std::nullopt};
}

void TWatchConfig::DoWriteData(const TSymbol &symbol, std::uint32_t, const TValue &value) const
{
    if (symbol.Size() >= 1 && symbol.Size() <= 4)
        FModel.SetConfig(ParamOf(symbol), ParamIndexOf(symbol), WidthOf(symbol.Size()),
                         std::int32_t(value.Number));
    else
        FModel.SetConfigBytes(ParamOf(symbol), ParamIndexOf(symbol), value.Data);
}

// ---- TWatchList --------------------------------------------------------------------------------------

TWatchList::TWatchList(TSymbols &symbols, TWatchModel &model)
    : FSymbols(symbols), FModel(model), FTable(symbols.Table())
{}

TWatchList::~TWatchList()
{
    // Disables the items, so tasks still running do not call back into a window that is closing;
    // the model must outlive those tasks.
    Clear();
}

TWatchList::TItem TWatchList::Make(const TSymbolTable &table, const TWatchItem::TKey &key) const
{
    // GetSymbol may set the offset to 0, so it works on a copy; the key keeps the original request
    // for later lookups in Resolve.
    std::uint32_t offset = key.Offset;
    TSymbolPtr symbol = table.GetSymbol(key.Name, key.Device, key.Size, offset);
    if (IsConfig(key.Device))
        return std::make_shared<TWatchConfig>(FModel, key, std::move(symbol));
    if (key.Device == devPorts)
        return std::make_shared<TWatchPort>(FModel, key, std::move(symbol), offset);
    return std::make_shared<TWatchItem>(FModel, key, std::move(symbol), offset);
}

TWatchList::TItem TWatchList::New(const QString &name, TSymbDevice device, unsigned size,
                                  std::uint32_t offset)
{
    // Brings the list to the current table first, so the new item and the listed ones share one
    // build.
    Resolve();
    return Make(*FTable, {name, device, size, offset});
}

TWatchList::TItem TWatchList::Add(const QString &name, TSymbDevice device, unsigned size,
                                  std::uint32_t offset)
{
    TItem item = New(name, device, size, offset);
    // Compared after the lookup, so different requests that end at the same symbol and offset
    // yield the item already listed.
    for (const TItem &existing : FItems)
        if (Compare(*existing, *item) == 0)
            return existing;
    FItems.push_back(item);
    return item;
}

int TWatchList::Compare(const TWatchItem &left, const TWatchItem &right)
{
    const int names = left.Symbol().Name().compare(right.Symbol().Name(), Qt::CaseInsensitive);
    if (names != 0)
        return names;
    const bool same = left.Symbol().Device() == right.Symbol().Device() && left.Offset() == right.Offset() &&
                      left.Symbol().Size() == right.Symbol().Size();
    // Serves as a test for equality: two places of the same name give 1 in either order, so the
    // result does not sort them.
    return same ? 0 : 1;
}

int TWatchList::IndexOf(const TWatchItem &item) const
{
    const auto it =
        std::find_if(FItems.begin(), FItems.end(), [&](const TItem &entry) { return entry.get() == &item; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TWatchList::Delete(int index)
{
    // The copy keeps the item alive past the erase, and at throws for an index out of range before
    // anything changes.
    const TItem item = FItems.at(std::size_t(index));
    // A busy item stays alive through its task, which no longer calls the window.
    item->Disable();
    FItems.erase(FItems.begin() + index);
}

void TWatchList::Remove(const TWatchItem &item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
}

void TWatchList::Clear()
{
    while (!FItems.empty())
        Delete(Count() - 1);
}

bool TWatchList::Resolve()
{
    TSymbolTablePtr table = FSymbols.Table();
    // Tables never change once loaded, so comparing the pointers is enough to notice a reload.
    if (table == FTable)
        return false;
    FTable = std::move(table);
    for (TItem &item : FItems) {
        // Starts from the key's offset, not the item's, which an earlier lookup may have set to 0.
        std::uint32_t offset = item->Key().Offset;
        item->Rebind(FTable->GetSymbol(item->Key().Name, item->Key().Device, item->Key().Size, offset),
                     IsConfig(item->Key().Device) ? 0 : offset);
    }
    return true;
}

void TWatchList::Refresh(const TWatchItem::TUpdate &update)
{
    // Rebinding comes first, so the reads queued below capture symbols of the current build.
    Resolve();
    for (const TItem &item : FItems)
        item->ReadData(update);
}
