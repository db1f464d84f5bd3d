#pragma once

#include <QtGlobal>
#include <initializer_list>

// The flags that steer items and nodes of a registry tree (bit number = ordinal).
enum TRegFlag
{
    rfRemove,     // freed by the next clean-up
    rfDisabled,   // skipped by every operation (a node: except the tree's Default)
    rfReadOnly,   // never written, cleared, stored or restored; still read
    rfWriteOnly,  // never read, stored or restored, no default applied; still written
    rfWriteEver,  // written on every write; a node's key is created on every write
    rfExistOnly,  // written only when the value (a node: the key) exists
    rfNoDefault,  // the default operation keeps the value and takes it as the new default
    rfHasDefault, // below rfNoDefault: the default is loaded again
    rfNoDelete,   // not removed by the tree's clear; a node's key not deleted by the tree's delete
    rfOneBased,   // numbered value names count from 1
    rfNoBlanks,   // string lists: empty lines are not written
    rfMayEmpty,   // the existence test does not require this value
    rfAsString,   // storage kind rtdString
    rfAsBinary,   // storage kind rtdBinary
    rfAsExtra,    // storage kind rtdExtra
    rfAsMultiStr, // string lists: one multi-string value
    rfDefAllowed, // node only: an excluded node still gets its defaults on reading
    rfDefHKCU,    // top node only: read HKEY_CURRENT_USER first, then HKEY_LOCAL_MACHINE
    rfDefHKLM,    // top node only: read HKEY_LOCAL_MACHINE first, then HKEY_CURRENT_USER
    rfSetDual,    // top node only: write to HKEY_CURRENT_USER and then to HKEY_LOCAL_MACHINE
    rfSwitch0,    // skipped while switch 0 of the tree is on
    rfSwitch1,
    rfSwitch2,
    rfSwitch3,
    rfSwitch4,
    rfSwitch5,
    rfSwitch6,
    rfSwitch7,
};

// One of rfSwitch0 .. rfSwitch7.
using TSwitch = TRegFlag;

// A set of TRegFlag in 32 bits.
class TRegFlags
{
public:
    constexpr TRegFlags() = default;
    constexpr TRegFlags(TRegFlag flag) : m_bits(1u << flag) {}
    constexpr TRegFlags(std::initializer_list<TRegFlag> flags)
    {
        for (const TRegFlag flag : flags)
            m_bits |= 1u << flag;
    }
    static constexpr TRegFlags FromBits(quint32 bits)
    {
        TRegFlags flags;
        flags.m_bits = bits;
        return flags;
    }

    constexpr quint32 Bits() const { return m_bits; }
    constexpr bool Contains(TRegFlag flag) const { return m_bits & (1u << flag); }
    constexpr bool Intersects(TRegFlags other) const { return m_bits & other.m_bits; }
    constexpr void Include(TRegFlag flag) { m_bits |= 1u << flag; }
    constexpr void Exclude(TRegFlag flag) { m_bits &= ~(1u << flag); }
    constexpr bool operator==(const TRegFlags &) const = default;

private:
    quint32 m_bits = 0;
};

// The switches of a tree: 16 bits that stand for the flags 16 to 31.
using TSwitches = quint16;

// The switches widened to the flags they stand for.
constexpr TRegFlags SwitchFlags(TSwitches switches)
{
    return TRegFlags::FromBits(quint32(switches) << 16);
}

class TRegNode;

// Common base of the nodes and items of a registry tree.
class TRegComp
{
public:
    virtual ~TRegComp() = default;
    TRegComp(const TRegComp &) = delete;
    TRegComp &operator=(const TRegComp &) = delete;

    // 1: an operation's defaults load the default into the variable; 0: they keep the variable and take
    // its value as the new default.
    virtual int GetDefaultMode() const = 0;
    // Whether the tree works on the root that its top node declares.
    virtual bool IsHomeRoot() const = 0;

    TRegFlags Flags() const { return FFlags; }
    bool GetFlag(TRegFlag flag) const { return FFlags.Contains(flag); }
    void SetFlag(TRegFlag flag, bool on) { on ? FFlags.Include(flag) : FFlags.Exclude(flag); }
    // Whether one of the flags is among the active switches.
    bool Excluded(TRegFlags activeSwitches) const { return FFlags.Intersects(activeSwitches); }

protected:
    explicit TRegComp(TRegFlags flags) : FFlags(flags) {}

    // Adjusts the owner's default mode by rfNoDefault and rfHasDefault.
    int AdjustDefaultMode(int ownerMode) const;

    TRegNode *FOwner = nullptr;
    TRegFlags FFlags;
};
