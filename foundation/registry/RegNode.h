#pragma once

#include "foundation/registry/RegItem.h"

#include <QHash>
#include <memory>

// Which root the top node's two-root passes are working on.
enum TAutoRoot
{
    arNone,
    arHKCU,
    arHKLM,
};

// The operation in progress on a node.
enum TRegOp
{
    roNone,
    roWrite,
    roRead,
    roClear,
    roDelete,
    roExists,
    roDefault,
    roStore,
    roRestore,
};

// A snapshot of the stored values of a tree, taken by TRegNode::Store. Each value is kept under its root,
// key path and value name, so that restoring puts it back where it came from even when keys appeared or
// vanished in between. The caller of Store owns it.
class TRegStore
{
public:
    void Put(HKEY root, const QString &keyPath, const QString &valueName, std::any value);
    const std::any *Find(HKEY root, const QString &keyPath, const QString &valueName) const;
    int Count() const { return int(FValues.size()); }

private:
    static QString Address(HKEY root, const QString &keyPath, const QString &valueName);
    QHash<QString, std::any> FValues;
};

// One registry key of a declarative configuration tree: a chain of items (its values), a chain of
// sub-nodes (its sub-keys) and the next sibling, all owned. The top node carries the root key and the
// tree's switches. Every operation works on the node, everything below it and the siblings after it,
// with the switches of the node it is called on; each creates one registry access object for its run.
// A key that cannot be opened is no error: its values are skipped and Found() answers false.
class TRegNode : public TRegComp
{
public:
    TRegNode(HKEY rootKey, const QString &key, TRegFlags flags, std::unique_ptr<TRegItem<>> items = {},
             std::unique_ptr<TRegNode> sub = {}, std::unique_ptr<TRegNode> next = {});
    // A sub-node: its root comes from the top node.
    TRegNode(const QString &key, TRegFlags flags, std::unique_ptr<TRegItem<>> items = {},
             std::unique_ptr<TRegNode> sub = {}, std::unique_ptr<TRegNode> next = {});
    ~TRegNode() override;

    int GetDefaultMode() const override;
    bool IsHomeRoot() const override;
    bool HasSub() const { return bool(FSub); }
    bool HasNext() const { return bool(FNext); }
    void SetOp(TRegOp op) { FOp = op; }
    void ResetOp() { FOp = roNone; }
    TRegOp Op() const { return FOp; }

    // The effective root: on the top node the root of the running two-root pass, else the declared one.
    HKEY Root() const;
    // Changes the declared root; only on a top node.
    void SetRoot(HKEY root);
    // The full key path below the root.
    QString Key() const;
    void SetKey(const QString &key) { FKey = key; }
    TRegItem<> *Items() const { return FItems.get(); }
    TRegNode *Sub() const { return FSub.get(); }
    TRegNode *Parent() const { return FParent; }
    TRegNode *Next() const { return FNext.get(); }
    bool Found() const { return FFound; }
    TSwitches Switches() const { return FSwitches; }
    void SetSwitches(TSwitches switches) { FSwitches = switches; }

    // One switch by its flag (16 to 31); other flags are ignored.
    bool GetSwitch(TSwitch flag) const;
    void SetSwitch(TSwitch flag, bool on);
    // Switch number index (0..7), that is the flag rfSwitch0 + index; another index raises
    // ERegistryException "Listenindex außerhalb des gültigen Bereichs (index)".
    bool GetSwitchIndex(int index) const;
    void SetSwitchIndex(int index, bool on);

    // Appends a chain at the end of the item chain or the sub-node chain and answers its first entry.
    TRegItem<> *Append(std::unique_ptr<TRegItem<>> items);
    TRegNode *Append(std::unique_ptr<TRegNode> nodes);

    void Cancel() { FFlags.Include(rfDisabled); }
    void Remove() { FFlags.Include(rfRemove); }
    // Frees the items, sub-nodes and following siblings that are marked for removal (each with what it
    // owns, but never the entries behind it) and answers whether this node itself is marked; its holder
    // then unlinks or frees it.
    bool Clean();

    void Write();
    void Read();
    // Reads through a registry object that the caller keeps for several nodes, so that their hives are
    // opened once.
    void Read(TRegistry &reg);
    void Delete();
    void Clear();
    bool Exists();
    void Default();
    std::unique_ptr<TRegStore> Store();
    void Restore(const TRegStore &store);

protected:
    // Deletes the node's key with everything below it.
    virtual void DeleteKey(TRegistry &reg);

private:
    const TRegNode *Top() const;
    bool DefAllowed() const;
    bool OpenKey(TRegistry &reg, bool canCreate);
    void AdoptSub(TRegNode *first);

    void WriteChain(TRegistry &reg, TRegFlags active);
    void WriteNode(TRegistry &reg, TRegFlags active);
    void ReadChain(TRegistry &reg, TRegFlags active);
    void ReadNode(TRegistry &reg, TRegFlags active);
    void DeleteChain(TRegistry &reg, TRegFlags active);
    void ClearChain(TRegistry &reg, TRegFlags active);
    bool ExistsChain(TRegistry &reg, TRegFlags active);
    bool ExistsNode(TRegistry &reg, TRegFlags active);
    void DefaultChain(TRegFlags active);
    void StoreChain(TRegistry &reg, TRegStore &store);
    void RestoreChain(TRegistry &reg, const TRegStore &store);

    QString FKey;
    HKEY FRootKey;
    TRegNode *FParent = nullptr;
    TSwitches FSwitches = 0;
    bool FFound = false;
    TAutoRoot FAutoRoot = arNone;
    std::unique_ptr<TRegItem<>> FItems;
    std::unique_ptr<TRegNode> FSub;
    TRegOp FOp = roNone;
    std::unique_ptr<TRegNode> FNext;
};
