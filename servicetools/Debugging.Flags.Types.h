#pragma once

#include <QString>

// The flag editor's view of a set of debug switches, generic over the enumeration E and its set S, so
// that the editor can serve any such set. Main thread only.

// Holds a flag set. This base keeps the set in memory and stores nothing; a handler of a real set
// works on that set instead and keeps it between runs.
template <class E, class S>
class TDebugFlagHandlerOf
{
public:
    virtual ~TDebugFlagHandlerOf() = default;

    virtual void SetFlags(const S &value) { FFlags = value; }
    virtual S GetFlags() const { return FFlags; }
    virtual void SaveFlags() {}

protected:
    S FFlags;
};

// What the editor asks about single flags: their texts, which hang below another flag, which may be
// switched now, and which exclude each other.
template <class E, class S>
class IDebugFlagAgentOf
{
public:
    virtual ~IDebugFlagAgentOf() = default;

    // Called once before the editor first asks anything.
    virtual void Prepare() {}
    // The flag belongs to another one and is shown indented below it.
    virtual bool SubFlag(E flag) const = 0;
    // The flag's text; a leading "¶" makes it a group title without check box.
    virtual QString Caption(E flag) const = 0;
    // The flag may be switched while flags are set.
    virtual bool Enabled(E flag, const S &flags) const = 0;
    // When flag belongs to a group of flags that exclude each other: adjusts flags to the group's rule
    // after flag was switched, sets flagSet to the whole group and answers true. Otherwise answers false
    // and changes nothing.
    virtual bool Radio(E flag, S &flags, S &flagSet) const = 0;
};
