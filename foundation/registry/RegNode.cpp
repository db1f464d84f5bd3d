/*
 * Runs the operations of a configuration tree against the registry. A public operation usually
 * turns the switches of the node it is called on into a flag set and passes it to a chain method,
 * which walks that node and its later siblings and, except when deleting keys, goes down into the
 * sub-nodes. Roots and key paths are worked out upwards through FParent, so sub-nodes depend on
 * having been adopted. While Write or Read makes a two-root pass, FAutoRoot on the top node
 * redirects the whole tree. TRegStore holds the values that Store collects and Restore looks up
 * again by the same address.
 */
#include "foundation/registry/RegNode.h"

#include <QCoreApplication>

namespace {

QString Text(const char *source)
{
    return QCoreApplication::translate("RegNode", source);
}

void RaiseListIndex(int index)
{
    throw ERegistryException(Text("Listenindex außerhalb des gültigen Bereichs (%1)").arg(index));
}

constexpr bool IsSwitchFlag(int flag)
{
    return flag >= 16 && flag <= 31;
}

} // namespace

// A second value with the same address replaces the first, so when two nodes name the same root,
// key and value, the one stored later wins.
void TRegStore::Put(HKEY root, const QString &keyPath, const QString &valueName, std::any value)
{
    FValues.insert(Address(root, keyPath, valueName), std::move(value));
}

// The pointer leads into the hash and holds only until the store is changed. Null means that
// nothing was kept under this address.
const std::any *TRegStore::Find(HKEY root, const QString &keyPath, const QString &valueName) const
{
    const auto found = FValues.constFind(Address(root, keyPath, valueName));
    return found == FValues.constEnd() ? nullptr : &found.value();
}

// Put and Find must both build their address here, or lookups miss. The root is part of it, so the
// same key under two roots gives two entries.
QString TRegStore::Address(HKEY root, const QString &keyPath, const QString &valueName)
{
    // Key and value names compare without regard to case, as the registry compares them.
    return QString::number(quint32(root)) + QLatin1Char('|') + THive::NormalPath(keyPath).toCaseFolded() +
           QLatin1Char('|') + valueName.toCaseFolded();
}

// Sub-nodes get this node as their parent here, but the siblings in next do not: they are adopted
// only when the whole chain is handed to a parent.
TRegNode::TRegNode(HKEY rootKey, const QString &key, TRegFlags flags, std::unique_ptr<TRegItem<>> items,
                   std::unique_ptr<TRegNode> sub, std::unique_ptr<TRegNode> next)
    : TRegComp(flags), FKey(key), FRootKey(rootKey), FItems(std::move(items)), FSub(std::move(sub)),
      FNext(std::move(next))
{
    AdoptSub(FSub.get());
    if (FItems)
        FItems->SetOwner(this);
}

// HKEY_CURRENT_USER is only a placeholder: once the node is adopted, Root() asks the top node. A
// node built this way that stays on top does work under HKEY_CURRENT_USER.
TRegNode::TRegNode(const QString &key, TRegFlags flags, std::unique_ptr<TRegItem<>> items,
                   std::unique_ptr<TRegNode> sub, std::unique_ptr<TRegNode> next)
    : TRegNode(HKEY_CURRENT_USER, key, flags, std::move(items), std::move(sub), std::move(next))
{}

TRegNode::~TRegNode() = default;

// Adopts the whole sibling chain, not just its first node, because Root(), Key() and the inherited
// flags are found through FParent. Null is an empty chain.
void TRegNode::AdoptSub(TRegNode *first)
{
    for (TRegNode *node = first; node; node = node->Next())
        node->FParent = node->FOwner = this;
}

const TRegNode *TRegNode::Top() const
{
    const TRegNode *node = this;
    while (node->FParent)
        node = node->FParent;
    return node;
}

// The top node starts from 1, and each level down passes its parent's result through its own
// AdjustDefaultMode, so the node nearest to the item has the last word.
int TRegNode::GetDefaultMode() const
{
    return AdjustDefaultMode(FParent ? FParent->GetDefaultMode() : 1);
}

// True except while a two-root pass works on the other root. With HKEY_CURRENT_USER declared and
// rfSetDual set, the first write pass answers true and the second, on HKEY_LOCAL_MACHINE, false.
bool TRegNode::IsHomeRoot() const
{
    return FParent ? FParent->IsHomeRoot() : Root() == FRootKey;
}

HKEY TRegNode::Root() const
{
    if (FParent)
        return Top()->Root();
    switch (FAutoRoot) {
    case arHKCU:
        return HKEY_CURRENT_USER;
    case arHKLM:
        return HKEY_LOCAL_MACHINE;
    case arNone:
        break;
    }
    return FRootKey;
}

// Ignored on a sub-node, whose own FRootKey is never asked for.
void TRegNode::SetRoot(HKEY root)
{
    if (!FParent)
        FRootKey = root;
}

// A sub-node with an empty key shares its parent's key, which allows items with different flags on
// one key. With top "A", a sub-node "" and "B" below it, the paths are "A", "A" and "A\B".
QString TRegNode::Key() const
{
    if (!FParent)
        return FKey;
    const QString parentKey = FParent->Key();
    if (FKey.isEmpty())
        return parentKey;
    return parentKey.isEmpty() ? FKey : parentKey + QLatin1Char('\\') + FKey;
}

bool TRegNode::GetSwitch(TSwitch flag) const
{
    // Flags 16 to 31 map to bits 0 to 15, so flag 18 is bit 2. The range test comes first and
    // keeps the shift from getting a negative count.
    return IsSwitchFlag(flag) && (FSwitches >> (flag - 16)) & 1;
}

void TRegNode::SetSwitch(TSwitch flag, bool on)
{
    if (!IsSwitchFlag(flag))
        return;
    const TSwitches bit = TSwitches(1u << (flag - 16));
    FSwitches = on ? TSwitches(FSwitches | bit) : TSwitches(FSwitches & ~bit);
}

// Reaches only eight switches by number; GetSwitch covers the whole range of 16 flags.
bool TRegNode::GetSwitchIndex(int index) const
{
    if (index < 0 || index > 7)
        RaiseListIndex(index);
    return GetSwitch(TSwitch(rfSwitch0 + index));
}

void TRegNode::SetSwitchIndex(int index, bool on)
{
    if (index < 0 || index > 7)
        RaiseListIndex(index);
    SetSwitch(TSwitch(rfSwitch0 + index), on);
}

TRegItem<> *TRegNode::Append(std::unique_ptr<TRegItem<>> items)
{
    TRegItem<> *first = items.get();
    if (!first)
        return nullptr;
    first->SetOwner(this);
    // link points at the pointer to be filled, not at an item, so an empty list and the end of a
    // long one need no separate cases.
    std::unique_ptr<TRegItem<>> *link = &FItems;
    while (*link)
        link = &(*link)->FNext;
    *link = std::move(items);
    return first;
}

TRegNode *TRegNode::Append(std::unique_ptr<TRegNode> nodes)
{
    TRegNode *first = nodes.get();
    if (!first)
        return nullptr;
    // The appended nodes need their parent before any operation reaches them, otherwise each would
    // count as a top node with its own root.
    AdoptSub(first);
    std::unique_ptr<TRegNode> *link = &FSub;
    while (*link)
        link = &(*link)->FNext;
    *link = std::move(nodes);
    return first;
}

// Each call cleans the rest of its chain before it answers for itself, so marked neighbours go in
// one run. In A, B, C, D with B and C marked, B first links itself to D, then A replaces B by D.
// The move takes the successor out before the old node is freed, which keeps the tail alive. The
// node called on cannot free itself and only reports its mark.
bool TRegNode::Clean()
{
    if (FItems && FItems->Clean())
        FItems = std::move(FItems->FNext);
    if (FSub && FSub->Clean())
        FSub = std::move(FSub->FNext);
    if (FNext && FNext->Clean())
        FNext = std::move(FNext->FNext);
    return GetFlag(rfRemove);
}

// The flag is inherited: set on any ancestor, it holds for the whole branch below.
bool TRegNode::DefAllowed() const
{
    for (const TRegNode *node = this; node; node = node->FParent)
        if (node->GetFlag(rfDefAllowed))
            return true;
    return false;
}

// FFound keeps the result of the latest opening. After a two-root read it therefore speaks for the
// second root, and an operation that never opens the key leaves it as it was.
bool TRegNode::OpenKey(TRegistry &reg, bool canCreate)
{
    reg.CloseKey();
    reg.SetRootKey(Root());
    FFound = reg.OpenKey(QLatin1Char('\\') + Key(), canCreate);
    return FFound;
}

void TRegNode::DeleteKey(TRegistry &reg)
{
    reg.SetRootKey(Root());
    reg.DeleteKey(QLatin1Char('\\') + Key());
}

// --- Write ---------------------------------------------------------------------------------------------

void TRegNode::Write()
{
    TRegistry reg(KEY_ALL_ACCESS);
    WriteChain(reg, SwitchFlags(FSwitches));
}

// Only a top node can make the two passes, because sub-nodes take their root from it. FAutoRoot
// must go back to arNone afterwards, or Root() would keep answering the last pass's root instead
// of the declared one.
void TRegNode::WriteChain(TRegistry &reg, TRegFlags active)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (!node->FParent && node->GetFlag(rfSetDual)) {
            node->FAutoRoot = arHKCU;
            node->WriteNode(reg, active);
            node->FAutoRoot = arHKLM;
            node->WriteNode(reg, active);
            node->FAutoRoot = arNone;
        } else {
            node->WriteNode(reg, active);
        }
    }
}

// Leaving early also skips the sub-nodes, so a disabled, read-only or excluded node shields its
// whole branch from writing.
void TRegNode::WriteNode(TRegistry &reg, TRegFlags active)
{
    if (Excluded(active) || FFlags.Intersects({rfDisabled, rfReadOnly}))
        return;
    SetOp(roWrite);
    if (FItems) {
        // rfWriteEver overrules two things: the question whether anything needs writing, and
        // rfExistOnly, so the key is created even then. Without it, rfExistOnly limits writing to
        // a key that is already there.
        const bool always = GetFlag(rfWriteEver);
        if (always || FItems->NeedsWrite(active)) {
            if (OpenKey(reg, always || !GetFlag(rfExistOnly)))
                FItems->WriteList(reg, active);
            reg.CloseKey();
        }
        FItems->ResetChanged();
    }
    if (FSub)
        FSub->WriteChain(reg, active);
    ResetOp();
}

// --- Read ----------------------------------------------------------------------------------------------

void TRegNode::Read()
{
    TRegistry reg(KEY_READ);
    Read(reg);
}

void TRegNode::Read(TRegistry &reg)
{
    ReadChain(reg, SwitchFlags(FSwitches));
}

// The root read last wins. With rfDefHKLM the machine values come first and the user's values
// override them; with rfDefHKCU alone it is the other way round. If both flags are set, rfDefHKLM
// decides.
void TRegNode::ReadChain(TRegistry &reg, TRegFlags active)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (!node->FParent && node->FFlags.Intersects({rfDefHKCU, rfDefHKLM})) {
            const bool machineFirst = node->GetFlag(rfDefHKLM);
            // The whole set is saved, so that an rfNoDefault the node had from the start survives
            // the restoring.
            const TRegFlags flags = node->FFlags;
            node->FAutoRoot = machineFirst ? arHKLM : arHKCU;
            node->ReadNode(reg, active);
            // The second root only overrides what it holds: every value keeps what the first pass gave it.
            node->FFlags.Include(rfNoDefault);
            node->FAutoRoot = machineFirst ? arHKCU : arHKLM;
            node->ReadNode(reg, active);
            node->FFlags = flags;
            node->FAutoRoot = arNone;
        } else {
            node->ReadNode(reg, active);
        }
    }
}

void TRegNode::ReadNode(TRegistry &reg, TRegFlags active)
{
    // An excluded node under rfDefAllowed is still visited: its items are prepared, but nothing is
    // read from its key.
    const bool excluded = Excluded(active);
    if ((excluded && !DefAllowed()) || FFlags.Intersects({rfDisabled, rfWriteOnly}))
        return;
    SetOp(roRead);
    if (FItems) {
        FItems->PrepareList(active, true);
        if (!excluded) {
            // The node's key and values are read together: from one state of the hive, with one look at it.
            reg.SetRootKey(Root());
            // The object lives until the end of this block, so it covers opening, reading and
            // closing the key, but not the sub-nodes, which start readings of their own.
            const THive::TReading reading = reg.ReadTogether();
            if (OpenKey(reg, false))
                FItems->ReadList(reg, active);
            reg.CloseKey();
        }
    }
    // Runs even when this key could not be opened, so that the items further down are still
    // prepared.
    if (FSub)
        FSub->ReadChain(reg, active);
    ResetOp();
}

// --- Delete, Clear, Exists, Default ---------------------------------------------------------------------

void TRegNode::Delete()
{
    TRegistry reg(KEY_ALL_ACCESS);
    DeleteChain(reg, SwitchFlags(FSwitches));
}

// Does not go down into sub-nodes, since DeleteKey removes the key with everything below it. A
// skipped node does not stop the walk along its siblings.
void TRegNode::DeleteChain(TRegistry &reg, TRegFlags active)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (node->Excluded(active) || node->FFlags.Intersects({rfDisabled, rfReadOnly, rfNoDelete}))
            continue;
        node->SetOp(roDelete);
        node->DeleteKey(reg);
        node->ResetOp();
    }
}

void TRegNode::Clear()
{
    TRegistry reg(KEY_ALL_ACCESS);
    ClearChain(reg, SwitchFlags(FSwitches));
}

// Removes values and leaves the keys standing. The key is opened without creating it, so clearing
// never adds one.
void TRegNode::ClearChain(TRegistry &reg, TRegFlags active)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (node->Excluded(active) || node->FFlags.Intersects({rfDisabled, rfReadOnly}))
            continue;
        node->SetOp(roClear);
        if (node->FItems && node->OpenKey(reg, false)) {
            for (TRegItem<> *item = node->Items(); item; item = item->Next()) {
                if (!item->Writable(active) || item->GetFlag(rfNoDelete))
                    continue;
                item->Delete(reg);
                // The value has gone from the registry, so the item must no longer count as in
                // sync with it.
                item->MarkUnsynced();
            }
        }
        reg.CloseKey();
        if (node->FSub)
            node->FSub->ClearChain(reg, active);
        node->ResetOp();
    }
}

bool TRegNode::Exists()
{
    TRegistry reg(KEY_READ);
    return ExistsChain(reg, SwitchFlags(FSwitches));
}

bool TRegNode::ExistsChain(TRegistry &reg, TRegFlags active)
{
    for (TRegNode *node = this; node; node = node->Next())
        if (!node->ExistsNode(reg, active))
            return false;
    return true;
}

bool TRegNode::ExistsNode(TRegistry &reg, TRegFlags active)
{
    // A node that is not to be read counts as present; otherwise one disabled branch would make
    // the whole answer false.
    if (Excluded(active) || FFlags.Intersects({rfDisabled, rfWriteOnly}))
        return true;
    SetOp(roExists);
    bool answer = true;
    if (FItems) {
        // A missing key alone gives false, even if every item has rfMayEmpty. A node without items
        // is not opened and is judged by its sub-nodes.
        answer = OpenKey(reg, false);
        for (TRegItem<> *item = Items(); answer && item; item = item->Next())
            if (item->Readable(active) && !item->GetFlag(rfMayEmpty))
                answer = reg.ValueExists(item->Name());
        reg.CloseKey();
    }
    if (answer && FSub)
        answer = FSub->ExistsChain(reg, active);
    ResetOp();
    return answer;
}

void TRegNode::Default()
{
    DefaultChain(SwitchFlags(FSwitches));
}

void TRegNode::DefaultChain(TRegFlags active)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (node->Excluded(active) && !node->DefAllowed())
            continue;
        node->SetOp(roDefault);
        if (node->FItems)
            node->FItems->PrepareList(active, false);
        if (node->FSub)
            node->FSub->DefaultChain(active);
        node->ResetOp();
    }
}

// --- Store, Restore -------------------------------------------------------------------------------------

namespace {

// Store and Restore share this test and take no switches, so nodes that the switches exclude from
// Write and Read are still part of a snapshot.
bool StorableNode(const TRegNode &node)
{
    return !node.Flags().Intersects({rfDisabled, rfReadOnly, rfWriteOnly});
}

} // namespace

std::unique_ptr<TRegStore> TRegNode::Store()
{
    TRegistry reg(KEY_READ);
    auto store = std::make_unique<TRegStore>();
    StoreChain(reg, *store);
    return store;
}

// A key that cannot be opened adds nothing to the store, but its sub-nodes are still tried.
void TRegNode::StoreChain(TRegistry &reg, TRegStore &store)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (!StorableNode(*node))
            continue;
        node->SetOp(roStore);
        if (node->FItems && node->OpenKey(reg, false)) {
            for (TRegItem<> *item = node->Items(); item; item = item->Next())
                if (item->Storable())
                    store.Put(node->Root(), node->Key(), item->Name(), item->ReadAsValue(reg));
        }
        reg.CloseKey();
        if (node->FSub)
            node->FSub->StoreChain(reg, store);
        node->ResetOp();
    }
}

void TRegNode::Restore(const TRegStore &store)
{
    TRegistry reg(KEY_ALL_ACCESS);
    RestoreChain(reg, store);
}

void TRegNode::RestoreChain(TRegistry &reg, const TRegStore &store)
{
    for (TRegNode *node = this; node; node = node->Next()) {
        if (!StorableNode(*node))
            continue;
        node->SetOp(roRestore);
        // Values go back only into keys that exist; a key deleted since the snapshot is not
        // created again.
        if (node->FItems && node->OpenKey(reg, false)) {
            for (TRegItem<> *item = node->Items(); item; item = item->Next()) {
                if (!item->Storable())
                    continue;
                // An item without an entry in the store keeps whatever the registry holds now.
                if (const std::any *value = store.Find(node->Root(), node->Key(), item->Name()))
                    item->WriteAsValue(reg, *value);
            }
        }
        reg.CloseKey();
        if (node->FSub)
            node->FSub->RestoreChain(reg, store);
        node->ResetOp();
    }
}
