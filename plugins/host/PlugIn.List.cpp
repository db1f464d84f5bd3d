/*
 * Loads plug-in libraries, accepts or refuses them by version and passes the program's calls on to
 * their interfaces. A plug-in reads its stored switch when it is created and, if that is on, goes
 * through Load and Accept; a refusal unloads it, reports the cause and stores the switch as off.
 * The list finds plug-ins by number, calls only active ones and passes their answers through
 * PlugInCheck or PlugInValue. Exceptions thrown while loading are remembered by file for the whole
 * process, across lists.
 */
#include "plugins/host/PlugIn.List.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/registry/RegNode.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <map>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("PlugIn.List", text);
}

// Why loading a library file threw, by the file: such a library stays mapped half made for the rest of
// the process, and loading it again (by any list) would hand out that half.
std::map<QString, QString> &LoadFaults()
{
    static std::map<QString, QString> faults;
    return faults;
}

// The text of what a plug-in library threw, of whatever type it is.
QString CauseOf(std::exception_ptr thrown)
{
    // An exception_ptr does not show its type, so it is thrown again and sorted by the handlers.
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception &error) {
        return ExceptionMessage(error);
    } catch (...) {
        return Tr("eine Ausnahme unbekannter Art");
    }
}
} // namespace

// ---- TPlugIn -----------------------------------------------------------------------------------------

TPlugIn::TPlugIn(QString name, QString regKey, QString folder, std::uint16_t major, std::uint16_t minor,
                 std::uint16_t id, QString descript)
    : FName(std::move(name)), FRegKey(std::move(regKey)), FFolder(std::move(folder)), FMaj(major),
      FMin(minor), FId(id), FDescript(std::move(descript))
{
    // Holds the stored switch only. Load sets FActive itself, so a plug-in whose library fails
    // stays off even though its switch was on.
    bool active = false;
    RegNode(active)->Read();
    if (active)
        Load();
}

TPlugIn::~TPlugIn()
{
    // Unload instead of SetActive(false), so the stored switch keeps its value for the next start.
    Unload();
}

QString TPlugIn::Description() const
{
    return FDescript;
}

QString TPlugIn::LibraryFile() const
{
    return FFolder + FName + QStringLiteral(".so");
}

bool TPlugIn::Installed() const
{
    return QFileInfo::exists(LibraryFile());
}

std::unique_ptr<TRegNode> TPlugIn::RegNode(bool &active) const
{
    // The item is bound to the caller's variable: Read fills it and Write stores it, so the
    // variable has to outlive the node.
    return std::make_unique<TRegNode>(
        HKEY_CURRENT_USER, FRegKey + QLatin1Char('\\') + FName, TRegFlags(),
        std::make_unique<TRegItem<bool>>(QStringLiteral("Active"), active, false, TRegFlags()));
}

void TPlugIn::WriteSwitch()
{
    bool active = FActive;
    RegNode(active)->Write();
}

void TPlugIn::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (value)
        Load();
    else
        Unload();
    // Stores FActive, not value: when Load failed, the plug-in is off and the switch is written as
    // off.
    WriteSwitch();
}

void TPlugIn::Load()
{
    const QString file = LibraryFile();
    FModule.setFileName(file);
    // An unknown file gets an empty entry, which counts as no fault. A remembered fault skips both
    // the loading and Accept and goes straight to the refusal below.
    QString cause = LoadFaults()[file];
    if (cause.isEmpty()) {
        try {
            // True here only means that the library is mapped; Accept still has to agree, and a
            // refusal takes FActive back through Unload.
            FActive = FModule.load();
        } catch (...) {
            cause =
                Tr("Die Bibliothek warf beim Laden eine Ausnahme: %1").arg(CauseOf(std::current_exception()));
            LoadFaults()[file] = cause;
        }
        // The loader said no without throwing. There is nothing to unload, so this path ends here
        // with its own message.
        if (cause.isEmpty() && !FActive) {
            QString message = Tr("Die Datei \"%1\" kann nicht gefunden werden").arg(FName);
            // A library that is there but does not load (a missing dependency, another architecture, a
            // damaged file) is only mended knowing the loader's reason.
            if (QFileInfo::exists(file))
                message += QStringLiteral(": ") + FModule.errorString();
            TMessageDialog::Error(message);
            WriteSwitch();
            return;
        }
    }
    if (cause.isEmpty())
        cause = Accept();
    if (cause.isEmpty())
        return;
    // Has to come before WriteSwitch, which stores FActive: Unload makes it false, so the next
    // start does not try the library again.
    Unload();
    TMessageDialog::Error(
        Tr("Bei dem Plug-In \"%1\" ist ein Versionskonflikt aufgetreten. Es wird deshalb nicht geladen.")
            .arg(FName) +
        QLatin1Char('\n') + cause);
    WriteSwitch();
}

QString TPlugIn::Accept()
{
    // resolve gives null for a missing export. The first two are required, the third is optional.
    const auto check = reinterpret_cast<TCheckPlugInVers>(FModule.resolve("CheckPlugInVers"));
    const auto version = reinterpret_cast<TGetFileVersion>(FModule.resolve("GetFileVersion"));
    const auto query = reinterpret_cast<TQueryInterface>(FModule.resolve("QueryInterface"));
    for (const auto &[name, found] :
         {std::pair{"CheckPlugInVers", check != nullptr}, std::pair{"GetFileVersion", version != nullptr}})
        if (!found)
            return Tr("Die Bibliothek hat keine Funktion \"%1\"").arg(QLatin1String(name));
    // Whatever the library throws stays here: the plug-in is refused and the program goes on.
    const char *asked = "CheckPlugInVers";
    try {
        if (!check(PlugInInterfaceVersion))
            return Tr("Die Bibliothek lehnt die Schnittstellenversion %1 ab").arg(PlugInInterfaceVersion);
        // Brought up to date before each call so that the handler below can name the function that
        // threw.
        asked = "GetFileVersion";
        // Cleared so that nothing from an earlier load remains. Unload leaves FVersion alone, so a
        // refused version can still be shown by Version.
        FVersion = TVersion();
        version(&FVersion);
        if (FVersion.Major != FMaj || FVersion.Minor != FMin)
            return Tr("Die Bibliothek hat die Version %1.%2.%3.%4, verlangt ist %5.%6")
                .arg(FVersion.Major)
                .arg(FVersion.Minor)
                .arg(FVersion.Revis)
                .arg(FVersion.Build)
                .arg(FMaj)
                .arg(FMin);
        // Without the export the plug-in stays active without interfaces.
        asked = "QueryInterface";
        if (query)
            query(&FCmnd, &FData);
    } catch (...) {
        return Tr("\"%1\" warf eine Ausnahme: %2")
            .arg(QLatin1String(asked), CauseOf(std::current_exception()));
    }
    FActive = true;
    return {};
}

// Also runs for a plug-in that was never loaded or was refused halfway, so each step has to work
// from any state.
void TPlugIn::Unload()
{
    // The plug-in's interfaces go before the library that holds them.
    FCmnd = nullptr;
    FData = nullptr;
    if (FModule.isLoaded())
        FModule.unload();
    FActive = false;
}

QString TPlugIn::Version() const
{
    if (FVersion.Major == 0)
        return QStringLiteral("n.a.");
    if (FVersion.Revis != 0)
        return QStringLiteral("%1.%2.%3.%4")
            .arg(FVersion.Major)
            .arg(FVersion.Minor)
            .arg(FVersion.Revis)
            .arg(FVersion.Build);
    return QStringLiteral("%1.%2.%3").arg(FVersion.Major).arg(FVersion.Minor).arg(FVersion.Build);
}

bool TPlugIn::GetMenu(int index, TExtMenuItem &menu)
{
    // Reset before the test, so a caller that gets false does not see an earlier entry.
    menu = TExtMenuItem();
    if (!FActive || !FCmnd)
        return false;
    return PlugInValue(FCmnd->GetMenu(index, menu));
}

void TPlugIn::SwitchLanguage(std::uint32_t locale)
{
    if (!FActive || !FCmnd)
        return;
    // Worked out before FLangEnable is set: under the debug flag the first call is swallowed and
    // the second passes. An inactive plug-in returns earlier and does not use up its first call.
    const bool pass = FLangEnable || !HasDebugFlag(debugKeineSpracheBeimStart);
    FLangEnable = true;
    if (pass)
        PlugInCheck(FCmnd->SwitchLanguage(locale));
}

// ---- TPlugInList -------------------------------------------------------------------------------------

TPlugInList::TPlugInList(QString regKey, QString folder)
    : FRegKey(std::move(regKey)), FFolder(std::move(folder))
{}

TPlugInList::~TPlugInList() = default;

TPlugIn &TPlugInList::Add(const QString &name, std::uint16_t major, std::uint16_t minor, std::uint16_t id,
                          const QString &descript)
{
    // The constructor may already load the library and show an error. Items are held by pointer,
    // so the returned reference stays valid when the vector grows.
    FItems.push_back(std::make_unique<TPlugIn>(name, FRegKey, FFolder, major, minor, id, descript));
    return *FItems.back();
}

TPlugIn *TPlugInList::Find(int id) const
{
    for (const auto &plugIn : FItems)
        if (plugIn->Id() == id)
            return plugIn.get();
    return nullptr;
}

TPlugIn *TPlugInList::FindActive(int id) const
{
    // Only the first plug-in with the number is looked at: if it is off, an active one with the
    // same number further down is not found.
    TPlugIn *plugIn = Find(id);
    return plugIn && plugIn->Active() ? plugIn : nullptr;
}

IClientCmmd *TPlugInList::Cmnd(int id) const
{
    const TPlugIn *plugIn = FindActive(id);
    return plugIn ? plugIn->Cmnd() : nullptr;
}

IClientData *TPlugInList::Data(int id) const
{
    const TPlugIn *plugIn = FindActive(id);
    return plugIn ? plugIn->Data() : nullptr;
}

void TPlugInList::SwitchLanguage(std::uint32_t locale)
{
    for (const auto &plugIn : FItems)
        plugIn->SwitchLanguage(locale);
}

void TPlugInList::HandleMenu(int id, TMenuTag tag)
{
    // Null covers both an inactive plug-in and an active one without a command interface; either
    // way the call is dropped.
    if (IClientCmmd *cmnd = Cmnd(id))
        PlugInCheck(cmnd->HandleMenu(tag, FHost));
}

void TPlugInList::UpdateMenu(int id, TMenuTag tag)
{
    if (IClientCmmd *cmnd = Cmnd(id))
        PlugInCheck(cmnd->HandleEvent(piUpdate, tag, FHost));
}

void TPlugInList::HandleEvent(TPiEvent event, int info)
{
    for (const auto &plugIn : FItems)
        if (plugIn->Active() && plugIn->Cmnd())
            PlugInCheck(plugIn->Cmnd()->HandleEvent(event, info, FHost));
}

std::uint32_t TPlugInList::Activations() const
{
    std::uint32_t mask = 0;
    // On, off, on gives 1, then 10, then 101 in binary, that is 5. The value depends on the order
    // of the Add calls.
    for (const auto &plugIn : FItems)
        mask = (mask << 1) | (plugIn->Active() ? 1u : 0u);
    return mask;
}

bool TPlugInList::Connect(int id, int mode)
{
    IClientData *data = Data(id);
    return data && PlugInValue(data->Connect(mode, FHost));
}

void TPlugInList::Disconnect(int id, int mode)
{
    if (IClientData *data = Data(id))
        PlugInCheck(data->Disconnect(mode, FHost));
}

int TPlugInList::GetInfo(int id, TWhatObject what)
{
    IClientData *data = Data(id);
    // A 0 can therefore mean no active plug-in, no data interface or a real answer of 0.
    return data ? PlugInValue(data->GetInfo(what)) : 0;
}

QString TPlugInList::GetData(int id, TWhatObject what)
{
    IClientData *data = Data(id);
    return data ? PlugInValue(data->GetDataSet(what)) : QString();
}

bool TPlugInList::SetData(int id, TWhatObject what, const QString &data)
{
    return SetData(id, waAppend, what, data);
}

bool TPlugInList::SetData(int id, TWhatAction action, TWhatObject what, const QString &data)
{
    IClientData *client = Data(id);
    // The record takes the object first and the action second, the reverse of the parameter order.
    return client && PlugInValue(client->SetDataSet({what, action}, data));
}
