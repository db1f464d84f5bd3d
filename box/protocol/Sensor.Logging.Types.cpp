/*
 * Adds texts to the traffic log and counts the logins per kind under one lock, which decides
 * whether a text bound to a kind is kept.
 */
#include "box/protocol/Sensor.Logging.Types.h"

TLogItemPtr TLogHandlerSensor::AddString(TLogType type, const QString &value)
{
    return AddText(type, value, 0);
}

void TLogHandlerSensor::AddText(TLoginType loginType, const QString &value, std::uint32_t level)
{
    if (!LoginTypes().contains(loginType))
        return;
    // The type is ltNone, so only the flags tell which login kind the text belongs to.
    auto item = std::make_unique<TLogText>(Kind(ltNone), value, level);
    item->SetFlags(LoginFlags(loginType));
    AddItem(std::move(item));
}

void TLogHandlerSensor::LoggedIn(TLoginType loginType)
{
    const std::lock_guard lock(FLoginLock);
    ++FLogins[std::size_t(loginType)];
}

void TLogHandlerSensor::LoggedOut(TLoginType loginType)
{
    const std::lock_guard lock(FLoginLock);
    int &count = FLogins[std::size_t(loginType)];
    // A logout without a login leaves the count at zero; a negative count would swallow the next
    // login.
    if (count > 0)
        --count;
}

TLogTypeFlags TLogHandlerSensor::LoginTypes() const
{
    const std::lock_guard lock(FLoginLock);
    TLogTypeFlags kinds;
    for (std::size_t i = 0; i < FLogins.size(); ++i)
        if (FLogins[i] > 0)
            kinds.include(TLoginType(i));
    return kinds;
}
