#pragma once

#include "templateproc/core/base/Zep.Types.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TMedium;
class TSession;

// What the transform rule needs of the processor it runs another template in. The processor facade
// implements it and registers its factory at start-up; the rule engine knows processors only through it.
class INestedZep
{
public:
    virtual ~INestedZep() = default;

    // The processor's session: settings are handed down to it before the run and taken back after it.
    virtual TSession &Session() = 0;
    virtual void SetCreateFiles(TCreateFiles value) = 0;
    virtual void SetTarget(const QString &fileName) = 0;
    virtual void SetInput(const QString &folder) = 0;
    virtual void SetOutput(const QString &folder) = 0;
    virtual void SetInclude(const QString &fileName) = 0;
    virtual void LoadTemplate(const QString &fileName) = 0;
    // A source of the run; a rule hands itself over as QVariant::fromValue<IAddSource *>.
    virtual void AddSource(const QVariant &value, const QString &name) = 0;
    // Runs the template: false when the template ended the run with "exit". A run in which rules failed
    // raises ETotalErr after its result is written; EZelAbort passes on.
    virtual bool Execute() = 0;
    // The result medium of the last run, handed to the caller; nullptr when there is none.
    virtual std::unique_ptr<TMedium> TakeSite() = 0;
};

using TZepFactory = std::function<std::unique_ptr<INestedZep>()>;

// The factory that nested transformations create their processors through; empty until the processor
// facade sets it. Set it once at start-up, before any run: runs read it without a lock.
void SetZepFactory(TZepFactory factory);
const TZepFactory &ZepFactory();
