#pragma once

#include "foundation/logging/Logging.Item.h"

#include <QString>

class TLogProvider;

// What the log's thread (TLogProvider) asks of the builder that turns items into output. The provider
// serialises every call: BuildItem, AfterDrain and LogError run on the log's thread, the others on the
// thread of the handler's caller, never at the same time as a drain.
class TLogBuild
{
public:
    virtual ~TLogBuild();

    // Builders that write through an adapter hand the provider's handler on to it.
    virtual void SetProvider(TLogProvider *provider) { FProvider = provider; }
    // Reads the builder settings from the handler's properties.
    virtual void Configure() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Something was written since the last Reset or Clear.
    virtual bool HasLines() const = 0;
    // The queue is drained once more when the thread stops.
    virtual bool DrainOnStop() const = 0;
    // An item that the builder's filter rejects is reported to the queue (TLogList::PassedOver).
    virtual void BuildItem(const TLogItemPtr &item) = 0;
    // The output refused what the last BuildItem wrote (a remote viewer went away): the item has to
    // wait in the queue. Answers once per refusal.
    virtual bool TakeRefused() { return false; }
    // Writes the failure that ends the log's thread.
    virtual void LogError(const QString &errorText) = 0;
    // After a drain that wrote something: lets the queue drop what it handed out.
    virtual void AfterDrain() = 0;
    virtual void Reset() = 0;
    virtual void Clear() = 0;

protected:
    TLogProvider *FProvider = nullptr;
};
