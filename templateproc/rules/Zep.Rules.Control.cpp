/*
 * Carries out the rules that deal with the run instead of the output: one turns its parameters
 * into events for the session's OnProgress handler, the other logs a value, sleeps and can set the
 * shuttle's stop.
 */
#include "templateproc/rules/Zep.Rules.Control.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QThread>

void TRuleProgress::Apply(TContext &context)
{
    const QVariant value = MainValue(context)->AsVarValue();
    LogVariant(value);
    const TOnProgress &handler = Shuttle().Session->OnProgress;
    // With no handler, count and position are never evaluated; Touch takes the place of the Param
    // calls below.
    if (!handler) {
        Params().Touch({parCount, parPosition});
        return;
    }
    const QVariant count = Param(context, parCount)->AsVarValue();
    const QVariant position = Param(context, parPosition)->AsVarValue();
    bool abort = false;
    const auto fire = [&](TProgType type, const QVariant &argument) {
        handler(type, argument, abort);
        // The throw comes right after the event that was answered with abort, so neither the
        // remaining events nor ResetTimer follow.
        if (abort)
            throw EZelAbort();
    };
    if (!count.isNull())
        fire(progCount, count);
    if (!position.isNull())
        fire(progPos, position);
    if (count.isNull() && position.isNull())
        fire(progStep, value);
    else if (!value.isNull())
        fire(progInfo, value);
    Shuttle().ResetTimer();
}

void TRuleDebug::Apply(TContext &context)
{
    LogValue(MainValue(context)->AsValue());
    const double delay = Param(context, parDelay, QStringLiteral("0"))->AsFloat();
    // The test keeps negative numbers out of the unsigned cast, which drops fractions: 0.5 becomes
    // a sleep of 0 ms.
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
    if (HasParam(parHalt) && Param(context, parHalt)->AsBool())
        Shuttle().Stop = TStop::sHalt;
}
