#pragma once

#include "servicetools/Debugger.Coding.h"
#include "servicetools/Debugger.Symbols.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TWatchModel;

// A watch: one place of box memory, one configuration parameter or one processor port that the watch
// window shows, refreshes and lets the user change. It reads and writes through the window's model,
// one task per read or write; what a task found reaches the item on the main thread.
//
// Items are shared: a task in flight holds its item, so an item the list removes while busy lives on
// until its task's main-thread part has run, and that part then leaves the window alone. An item holds
// its symbol together with the table it comes from (TSymbolPtr), so a reload of the symbol table never
// frees a symbol an item or its task still reads; the list looks its items up again after a reload.
//
// Main thread, except where said otherwise. The model outlives its items' use of it: the window makes
// the model before the list and closes it after.
class TWatchItem : public std::enable_shared_from_this<TWatchItem>
{
public:
    using TUpdate = std::function<void()>;

    // What the list looked the item up by; a reload of the symbol table looks it up again by it.
    struct TKey
    {
        QString Name;
        TSymbDevice Device = devMCU;
        unsigned Size = 0;
        std::uint32_t Offset = 0;
    };

    // offset: bytes past the symbol's address.
    TWatchItem(TWatchModel &model, TKey key, TSymbolPtr symbol, std::uint32_t offset,
               TEndian endian = TEndian::Big);
    virtual ~TWatchItem();
    TWatchItem(const TWatchItem &) = delete;
    TWatchItem &operator=(const TWatchItem &) = delete;

    const TSymbol &Symbol() const { return *FSymbol; }
    const TKey &Key() const { return FKey; }
    std::uint32_t Offset() const { return FOffset; }
    // The bytes last read; for a symbol of 1 to 4 bytes the number follows them.
    const QByteArray &Data() const { return FData; }
    void SetData(const QByteArray &value);
    std::uint32_t Number() const { return FNumber; }
    // For a symbol of 1 to 4 bytes the bytes follow the number.
    void SetNumber(std::uint32_t value);
    // The box's message when the last read failed; empty after a good read.
    const QString &Error() const { return FError; }
    // A read or write of the item is queued or running.
    bool Busy() const { return FPending > 0; }

    // Queues a read unless one is queued or running already, so a cyclic refresh never piles up
    // reads of a slow box; true when one was queued. update runs on the main thread after the read,
    // unless the item has been removed meanwhile.
    bool ReadData(TUpdate update);
    // Queues a write of the item's value.
    void WriteData();

    // The value as the window shows it: the error of the last read, else the symbol's coder's text.
    QString AsString() const;
    // The value can be followed as an address.
    bool CanLink() const;
    // The address read, the offset included, by the device's width.
    virtual QString AddrString() const;

    // The list looks the item up again after a reload of the symbol table; a read still running for the
    // old symbol is then not taken over.
    void Rebind(TSymbolPtr symbol, std::uint32_t offset);
    // The list lets go of the item; a busy item stops calling the window.
    void Disable() { FDisabled = true; }

protected:
    // What a read found: bytes, or for a port or numeric parameter the number.
    struct TReading
    {
        QByteArray Data;
        std::optional<std::uint32_t> Number;
    };
    // What a write sends.
    struct TValue
    {
        QByteArray Data;
        std::uint32_t Number = 0;
    };

    // Run inside the item's task on a pool thread; they read only what is passed (the symbol and offset
    // the task was queued for) and the model.
    virtual TReading DoReadData(const TSymbol &symbol, std::uint32_t offset) const;
    virtual void DoWriteData(const TSymbol &symbol, std::uint32_t offset, const TValue &value) const;
    bool HasNumber() const;

    TWatchModel &FModel;

private:
    void Apply(const TReading &reading, const QString &error);
    // Runs work after a task on the main thread, then lets go of the task's hold on the item.
    void Queue(std::function<void()> body, std::function<void()> onMain);

    TKey FKey;
    TSymbolPtr FSymbol;
    std::uint32_t FOffset;
    TEndian FEndian;
    QByteArray FData;
    std::uint32_t FNumber = 0;
    QString FError;
    int FPending = 0;
    bool FReading = false;
    // Writes queued so far: a read under way when one is queued no longer tells the item's value.
    unsigned FWrites = 0;
    bool FDisabled = false;
};

// A processor port: its state is the number.
class TWatchPort : public TWatchItem
{
public:
    using TWatchItem::TWatchItem;

protected:
    TReading DoReadData(const TSymbol &symbol, std::uint32_t offset) const override;
    void DoWriteData(const TSymbol &symbol, std::uint32_t offset, const TValue &value) const override;
};

// A configuration parameter; its bytes are little-endian as the box keeps them.
class TWatchConfig : public TWatchItem
{
public:
    TWatchConfig(TWatchModel &model, TKey key, TSymbolPtr symbol);

    // "parameter:index", with ".sub-index" when there is one.
    QString AddrString() const override;

protected:
    TReading DoReadData(const TSymbol &symbol, std::uint32_t offset) const override;
    void DoWriteData(const TSymbol &symbol, std::uint32_t offset, const TValue &value) const override;
};

// The watches of one watch window. Items are the same watch when their symbols have the same name
// (case ignored), device, size and offset.
class TWatchList
{
public:
    using TItem = std::shared_ptr<TWatchItem>;

    TWatchList(TSymbols &symbols, TWatchModel &model);
    // Busy items are let go: their tasks end without calling the window.
    ~TWatchList();
    TWatchList(const TWatchList &) = delete;
    TWatchList &operator=(const TWatchList &) = delete;

    // A watch of the symbol that the current table answers for name, device, size and offset, not
    // added; the class follows the device.
    TItem New(const QString &name, TSymbDevice device, unsigned size, std::uint32_t offset);
    // The watch as New makes it, or the equal one the list has already.
    TItem Add(const QString &name, TSymbDevice device, unsigned size, std::uint32_t offset);
    void Delete(int index);
    void Remove(const TWatchItem &item);
    void Clear();

    int Count() const { return int(FItems.size()); }
    TWatchItem &Item(int index) const { return *FItems.at(std::size_t(index)); }
    int IndexOf(const TWatchItem &item) const;

    // After a reload of the symbol table every watch is looked up again by what it was made from; true
    // when the table had changed. New and Refresh do this first.
    bool Resolve();
    // One cyclic turn: a read of every watch that has none pending; update after each read.
    void Refresh(const TWatchItem::TUpdate &update);

    static int Compare(const TWatchItem &left, const TWatchItem &right);

private:
    TItem Make(const TSymbolTable &table, const TWatchItem::TKey &key) const;

    TSymbols &FSymbols;
    TWatchModel &FModel;
    TSymbolTablePtr FTable;
    std::vector<TItem> FItems;
};
