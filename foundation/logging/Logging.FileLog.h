#pragma once

#include "foundation/logging/Logging.Factory.h"
#include "foundation/xml/SaxLog.h"

// The log of the XML files: the handler over the binding's steps, which the binding reaches as its
// ISaxLog, and the variable of the current one.
class TLogHandlerFile final : public TLogHandlerOf<TSaxStep, TSaxSteps>, public ISaxLog
{
public:
    using TLogHandlerOf::TLogHandlerOf;

    bool Enabled() const override { return TLogHandler::Enabled(); }
    void Add(TSaxStep step, const QString &text, int level) override;
};

// Installs the current handler as the binding's log as well.
class TLogVarFile
{
public:
    using THandler = TLogHandlerFile;

    static void SetHandler(std::shared_ptr<TLogHandlerFile> handler);
    static std::shared_ptr<TLogHandlerFile> Handler() { return TLogHandlerVar<TLogHandlerFile>::Handler(); }
};
