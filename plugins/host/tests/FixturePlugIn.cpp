// A plug-in library for the host's tests, built in several forms: its version comes from the build,
// PI_NO_CHECK leaves out CheckPlugInVers, PI_NO_QUERY leaves out QueryInterface (the build leaves out
// GetFileVersion with PI_NO_VERSION); PI_THROW_ON_LOAD makes a static constructor throw while the library
// is loaded, PI_THROW_CHECK and PI_THROW_QUERY make those exports throw, PI_THROW_FOREIGN makes
// CheckPlugInVers throw what is no standard exception. Its object records what the host asked and hands
// it back through its data items.
#include "plugins/interface/PlugIn.Types.h"

#include "foundation/base/Exceptions.h"

#include <QStringList>

#include <stdexcept>

namespace {
class TFixture : public IClientCmmd, public IClientData
{
public:
    TPiStatus SwitchLanguage(std::uint32_t locale) override
    {
        return PlugInCall([&] { Log << QStringLiteral("lang %1").arg(locale); });
    }
    TPiResult<bool> GetMenu(std::int32_t index, TExtMenuItem &menu) override
    {
        return PlugInCall([&] {
            if (index == 0)
                menu.Caption.Assign(QStringLiteral("Nur die Beschriftung"));
            else if (index == 1) {
                menu.Caption.Assign(QString(300, QLatin1Char('x')));
                menu.Tag = 5;
                menu.Menu = 2;
            }
            return index < 2;
        });
    }
    TPiStatus HandleMenu(TMenuTag tag, IHostCommand *host) override
    {
        return PlugInCall([&] {
            Log << QStringLiteral("menu %1").arg(tag);
            if (tag == 7)
                Log << QStringLiteral("start %1").arg(PlugInValue(host->ExecCmd(cmdStartMeas, 42)));
        });
    }
    TPiStatus HandleEvent(TPiEvent event, std::int32_t info, IHostCommand *) override
    {
        return PlugInCall([&] { Log << QStringLiteral("event %1 %2").arg(event).arg(info); });
    }
    TPiResult<bool> Connect(std::int32_t mode, IHostCommand *) override
    {
        return PlugInCall([&] {
            Log << QStringLiteral("connect %1").arg(mode);
            return mode == 0;
        });
    }
    TPiStatus Disconnect(std::int32_t mode, IHostCommand *) override
    {
        return PlugInCall([&] { Log << QStringLiteral("disconnect %1").arg(mode); });
    }
    TPiStatus SetInfo(TWhatObject, std::int32_t) override { return {}; }
    TPiResult<std::int32_t> GetInfo(TWhatObject what) override
    {
        return PlugInCall([&]() -> std::int32_t {
            if (what == woNummer)
                throw Exception(QStringLiteral("Keine Nummer im Plug-In"));
            return what == woAnzahl ? 3 : 0;
        });
    }
    TPiResult<bool> SetDataSet(TWhatStruct what, const QString &data) override
    {
        return PlugInCall([&] {
            Log << QStringLiteral("set %1 %2 %3").arg(what.Objekt).arg(what.Aktion).arg(data);
            return true;
        });
    }
    // woPerson: everything the host asked so far, one line each.
    TPiResult<QString> GetDataSet(TWhatObject what) override
    {
        return PlugInCall(
            [&] { return what == woPerson ? Log.join(QLatin1Char('\n')) : QStringLiteral("Kunde"); });
    }

    QStringList Log;
} Fixture;

#ifdef PI_THROW_ON_LOAD
const struct TThrowOnLoad
{
    TThrowOnLoad() { throw std::runtime_error("Keine Lizenz für diesen Rechner"); }
} ThrowOnLoad;
#endif
} // namespace

#ifndef PI_NO_CHECK
extern "C" bool CheckPlugInVers(std::int32_t version)
{
#if defined(PI_THROW_CHECK)
    throw std::runtime_error("Prüfung gescheitert");
#elif defined(PI_THROW_FOREIGN)
    throw 42;
#endif
    return version == PlugInInterfaceVersion;
}
#endif

#ifndef PI_NO_QUERY
extern "C" void QueryInterface(IClientCmmd **cmmd, IClientData **data)
{
#ifdef PI_THROW_QUERY
    throw std::runtime_error("Kein Objekt");
#endif
    *cmmd = &Fixture;
    *data = &Fixture;
}
#endif
