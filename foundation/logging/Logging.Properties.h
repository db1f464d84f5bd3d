#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

// The settings of a log that its builder and the head of a tagged stream read: how text lines are laid
// out, and what a log viewer shows (view, switch and section panels). The log's configuration provides
// them through ILogProperties.

// What a text line shows besides its text: time, type name (level-0 items, or every item with
// loTypeAll), ": " after the type name, indentation by level, an empty line before a pause.
MORV_ENUM(TLogOption, loTimer, loType, loTypeAll, loColumn, loSpace, loPara);
using TLogOptions = TEnumSetOf<TLogOption>;

struct TBuilderProps
{
    TLogOptions Options{loTimer, loType};
    std::uint8_t Indent = 2;  // blanks per level
    std::uint8_t TypeLen = 0; // width of the type column; 0 = none
};

MORV_ENUM(TViewType, vtMemo, vtTree);
MORV_ENUM(TViewOption, voTicker, voErrors);
using TViewOptions = TEnumSetOf<TViewOption>;

struct TViewBlock
{
    TViewType ViewType = vtMemo;
    std::uint16_t PanelWidth = 0;
    TViewOptions Options;
    std::uint8_t FontSize = 0;
};

struct TViewProps
{
    TViewBlock Block;
    QString FontName;
};

// A viewer's panel of keys (log types, switches or sections) with sets held as integers.
struct TSubKey
{
    std::uint32_t MasterKeys = 0;
    std::uint32_t SlaveKeys = 0;
    bool IsDetail = false;
};

struct TAgentType
{
    QString PanelName;
    std::uint32_t InitKeys = 0;
    std::vector<TSubKey> SubKeys;
};

MORV_ENUM(TManagerType, mtStandard, mtSwitches, mtSections);

struct TAgentProps
{
    TAgentType SwitchAgent;
    std::vector<std::uint32_t> SwitchTypes;
    TAgentType FlagAgent;
    // Writes what the viewer needs beyond the panels (the switch names); may be empty.
    std::function<void(QIODevice &stream)> OnToStream;
};

class ILogProperties
{
public:
    virtual ~ILogProperties() = default;
    virtual TBuilderProps GetBuilderProps() const = 0;
    // A copy of the agent settings; the result is the kind of panels the viewer offers.
    virtual TManagerType GetAgentProps(TAgentProps &props) const = 0;
    virtual TViewProps GetViewProps() const = 0;
};
