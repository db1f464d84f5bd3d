#pragma once

#include "foundation/base/PropList.h"
#include "foundation/base/TextUtils.h"
#include "foundation/logging/Logging.Handler.h"
#include "foundation/logging/Logging.Items.h"

#include <chrono>

// The handler of a protocol log over its log-type enumeration TType: the filter by log type and the
// typed ways to add items. Each protocol instantiates it (or derives from it) once and keeps its current
// handler where its logging code finds it.
template <class TType, class TSet = TEnumSetOf<TType>>
class TLogHandlerOf : public TLogHandler
{
public:
    using TNames = TLogNames<TType>;

    explicit TLogHandlerOf(std::unique_ptr<TLogBuild> builder)
        : TLogHandler(TLogFamilyOf<TType>::Instance(), std::move(builder)), FLogTypes(TNames::AllSet())
    {}
    ~TLogHandlerOf() override { Shutdown(); }

    static TLogKind Kind(TType type, TType ref = TType{}) { return LogKind(type, ref); }

    // The log types that pass the filter.
    TSet LogTypes()
    {
        const TMonitorLock lock(Lock(), LockLimit);
        return FLogTypes;
    }
    // Every queued item is built again under the new filter.
    void SetLogTypes(const TSet &value)
    {
        {
            const TMonitorLock lock(Lock(), LockLimit);
            FLogTypes = value;
        }
        Rebuild();
    }

    // Items of the null type always pass; others when their type is in LogTypes, detail items only
    // when their reference type is too.
    bool Filter(const TLogItem &item) override
    {
        const TSet types = LogTypes();
        if (item.TypeNumb() == 0)
            return true;
        if (!types.contains(TEnumCast<TType>::ToEnum(item.TypeNumb())))
            return false;
        return !item.IsDetail() || types.contains(TEnumCast<TType>::ToEnum(item.RefNumb()));
    }

    TLogItemPtr AddText(TType type, const QString &value, std::uint32_t level = 0)
    {
        return AddItem(std::make_unique<TLogText>(Kind(type), value, level));
    }
    TLogItemPtr AddTextFmt(TType type, const QString &format, TLogArgs args, std::uint32_t level = 0)
    {
        return AddItem(std::make_unique<TLogTextFmt>(Kind(type), format, std::move(args), level));
    }
    // A formatted detail of the next line of type ref.
    TLogItemPtr AddDetailFmt(TType type, TType ref, const QString &format, TLogArgs args,
                             std::uint32_t level = 0)
    {
        return AddItem(std::make_unique<TLogTextFmt>(Kind(type, ref), format, std::move(args), level));
    }
    // One text item per line of value.
    void AddSplitText(TType type, const QString &value, std::uint32_t level = 0)
    {
        AddStrings(type, SplitLines(value), level);
    }
    void AddStrings(TType type, const QStringList &lines, std::uint32_t level = 0)
    {
        for (const QString &line : lines)
            AddText(type, line, level);
    }
    void AddPropList(TType type, const TPropList &value, std::uint32_t level = 0)
    {
        AddStrings(type, value.ToStrings(), level);
    }

private:
    static constexpr std::chrono::milliseconds LockLimit{4000};

    TSet FLogTypes;
};
