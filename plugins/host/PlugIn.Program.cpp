/*
 * Sets up the program's three plug-ins with the host object they call back, and offers them to the
 * menus, the settings and the measuring code. Calls by number are handed on to the list, which
 * ignores inactive plug-ins, while the switches are addressed by their position in the list. Menu
 * records from a plug-in are turned into the program's own items, including the shortcut code.
 */
#include "plugins/host/PlugIn.Program.h"

#include "foundation/startup/ProductKey.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("PlugIn.Program", text);
}
} // namespace

TProgramPlugIns::TProgramPlugIns(const QString &folder, QWidget *mainForm)
    : FHost(mainForm), FList(ProductKey(), folder)
{
    FList.SetHost(&FHost);
    // The numbers are the required major and minor version and the number callers use. The order
    // matters as well: it fixes the index for SetPlugInActive and the bits of Activations, 4, 2
    // and 1 from first to last.
    FList.Add(QStringLiteral("Rurudov"), 1, 8, 1, Tr("Rurudov-Daten importieren"));
    FList.Add(QStringLiteral("Ranvik"), 1, 8, 2, Tr("Ranvik - Fernsteuerung"));
    FList.Add(QStringLiteral("QZDB"), 1, 7, 4, Tr("Datenbank - Export für Sensor-Fertigung"));
}

TProgramPlugIns::~TProgramPlugIns() = default;

QList<IPlugInMenuHost::TPlugInState> TProgramPlugIns::PlugInStates() const
{
    QList<TPlugInState> states;
    for (const auto &plugIn : FList.Items())
        states.append({plugIn->Id(), plugIn->Active()});
    return states;
}

bool TProgramPlugIns::GetMenu(int id, int index, TPlugInMenuItem &item) const
{
    TPlugIn *plugIn = FList.FindActive(id);
    TExtMenuItem record;
    // On false the caller's item is left untouched, because the plug-in fills a separate record.
    if (!plugIn || !plugIn->GetMenu(index, record))
        return false;
    item.Menu = record.Menu;
    item.Caption = record.Caption.ToString();
    item.Hint = record.Hint.ToString();
    item.ImageIndex = record.ImageIndex;
    item.ShortCut = PlugInShortCut(record.ShortCut);
    // Limits the tag to MaxMenuTag, whatever the plug-in supplies.
    item.Tag = std::min<int>(record.Tag, MaxMenuTag);
    item.Visible = record.Visible;
    item.Enabled = record.Enabled;
    return true;
}

void TProgramPlugIns::HandleMenu(int id, int tag)
{
    FList.HandleMenu(id, TMenuTag(tag));
}

void TProgramPlugIns::UpdateMenu(int id, int tag)
{
    FList.UpdateMenu(id, TMenuTag(tag));
}

void TProgramPlugIns::SwitchLanguage(quint32 locale)
{
    FList.SwitchLanguage(locale);
}

QList<TPlugInSwitch> TProgramPlugIns::PlugInSwitches() const
{
    // Lists inactive and absent plug-ins too, so a row's position is the index SetPlugInActive
    // expects.
    QList<TPlugInSwitch> switches;
    for (const auto &plugIn : FList.Items())
        switches.append({plugIn->Name(), plugIn->Description(), plugIn->Version(), plugIn->Active(),
                         plugIn->Installed()});
    return switches;
}

void TProgramPlugIns::SetPlugInActive(int index, bool active)
{
    if (index < 0 || std::size_t(index) >= FList.Items().size())
        return;
    // Switching an absent plug-in off changes nothing: it is off already, and its stored switch stays.
    TPlugIn &plugIn = *FList.Items()[std::size_t(index)];
    // Switching on needs the library file: without it the request is dropped, and the error dialog
    // in Load does not appear.
    if (!active || plugIn.Installed())
        plugIn.SetActive(active);
}

std::uint32_t TProgramPlugIns::Activations() const
{
    return FList.Activations();
}

int TProgramPlugIns::GetInfo(int id, TWhatObject what)
{
    return FList.GetInfo(id, what);
}

QString TProgramPlugIns::GetData(int id, TWhatObject what)
{
    return FList.GetData(id, what);
}

void TProgramPlugIns::HandleEvent(TPiEvent event, int info)
{
    FList.HandleEvent(event, info);
}

bool TProgramPlugIns::Connect(int id, int mode)
{
    return FList.Connect(id, mode);
}

void TProgramPlugIns::Disconnect(int id, int mode)
{
    FList.Disconnect(id, mode);
}

void TProgramPlugIns::SetCommandTarget(TCommandTarget target)
{
    FHost.SetCommandTarget(std::move(target));
}

bool TProgramPlugIns::Exist(int id) const
{
    return FList.Exist(id);
}

bool TProgramPlugIns::SetData(int id, TWhatAction action, TWhatObject what, const QString &data)
{
    return FList.SetData(id, action, what, data);
}

// The low byte is the key and the three top bits are the modifiers: 0x4053 is 0x53 (S) with
// 0x4000, so Ctrl+S.
QKeySequence PlugInShortCut(std::uint16_t shortCut)
{
    const int code = shortCut & 0xFF;
    int key = 0;
    // Digits and capital letters have the same codes in Qt. The range 0x70 to 0x87 covers 24
    // function keys, so 0x74 becomes F5.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        key = code;
    else if (code >= 0x70 && code <= 0x87)
        key = Qt::Key_F1 + (code - 0x70);
    else if (code == 0x2D)
        key = Qt::Key_Insert;
    else if (code == 0x2E)
        key = Qt::Key_Delete;
    // A key outside the table gives an empty sequence even when modifier bits are set, so 0x4000
    // alone yields no shortcut.
    if (key == 0)
        return QKeySequence();
    int modifiers = 0;
    if (shortCut & 0x2000)
        modifiers |= Qt::SHIFT;
    if (shortCut & 0x4000)
        modifiers |= Qt::CTRL;
    if (shortCut & 0x8000)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}
