/*
 * Moves settings between the option dialog's controls and the working copies Config and Param.
 * EventOnCreate fills the controls, EventOnChange keeps the count field in step with the chosen
 * rule, and EventOnDestroy reads everything back when the dialog ends with a positive result. The
 * caller then takes the copies from the object. Controls are reached by name through the host, so
 * the names here must match those in the form. Failed host calls end the running event through
 * PlugInCheck or PlugInValue.
 */
#include "rurudov/Rurudov.OptDialog.h"

#include "rurudov/Communications.Lists.h"

namespace {
// The page of the dialog shown last; not stored.
int LastPage = 0;

// The port page: control, choices and whether the value is read back as the text.
struct TPortControl
{
    const char *Name;
    QStringList (*Items)();
    bool AsText;
};
// The row number is the setting number for CommSettingIndex, SetCommSetting and the hints: 0 port,
// 1 baud rate, 2 data bits, 3 stop bits, 4 parity. Both loops below run over exactly these five
// rows.
const TPortControl PortControls[] = {
    {"ComboBoxPort", GetCommPortNames, true}, {"ComboBoxBaud", FillBaudRates, true},
    {"ComboBoxData", FillDataBits, false},    {"ComboBoxStop", FillStopBits, false},
    {"ComboBoxPari", FillParities, false},
};

bool IsPositive(int modalResult)
{
    // OK, Yes, Continue, All, Yes to all.
    return modalResult == 1 || modalResult == 6 || modalResult == 11 || modalResult == 12 ||
           modalResult == 14;
}
} // namespace

void TOptDialog::FillPorts(IRemoteHost &host) const
{
    const QStringList hints = GetCommSettingCaptions();
    for (int setting = 0; setting < 5; ++setting) {
        const TPortControl &control = PortControls[setting];
        const QString name = QString::fromLatin1(control.Name);
        const QStringList items = control.Items();
        // The list goes in before the number, which selects an entry of it.
        PlugInCheck(host.SetItemsProp(name, items.join(QLatin1Char('\n'))));
        PlugInCheck(host.SetHintProp(name, hints.at(setting)));
        PlugInCheck(host.SetNumProp(name, CommSettingIndex(setting, Param, items)));
        // A port that the machine does not list is still the one in use.
        if (setting == 0 && !items.contains(Param.Port))
            PlugInCheck(host.SetTextProp(name, Param.Port));
    }
}

void TOptDialog::ReadPorts(IRemoteHost &host)
{
    for (int setting = 0; setting < 5; ++setting) {
        const TPortControl &control = PortControls[setting];
        const QString name = QString::fromLatin1(control.Name);
        // Port and baud rate are taken as text, so a value outside the list survives; the other
        // three are taken as the index of the chosen entry.
        if (control.AsText)
            Param = SetCommSetting(setting, Param, PlugInValue(host.GetTextProp(name)), 0);
        else
            Param = SetCommSetting(setting, Param, QString(), PlugInValue(host.GetNumProp(name)));
    }
}

TPiStatus TOptDialog::EventOnCreate(const QString &, const QString &, IRemoteHost *host)
{
    return PlugInCall([&] {
        FillPorts(*host);
        // The rule travels as its enum value, so the entries of the combo box must stand in the
        // order of TFilter.
        PlugInCheck(host->SetNumProp(QStringLiteral("ComboBoxRegel"), Config.Filter));
        PlugInCheck(host->SetNumProp(QStringLiteral("NumEditAnzahl"), Config.Anzahl));
        // Called directly so that the count field starts in the right state without relying on a
        // change event. It reads the rule back from the host, so the rule must be set before.
        PlugInCheck(EventOnChange(QStringLiteral("ComboBoxRegel"), QStringLiteral("TComboBox"), host));
        PlugInCheck(host->SetTextProp(QStringLiteral("EditKunde"), Config.Kunde));
        PlugInCheck(host->SetTextProp(QStringLiteral("EditObjekt"), Config.Objekt));
        PlugInCheck(host->SetTextProp(QStringLiteral("EditSystem"), Config.System));
        PlugInCheck(host->SetItemsProp(QStringLiteral("EditBemerkung"), Config.Bem));
        PlugInCheck(host->SetNumProp(QStringLiteral("EditIdent"), Config.IdLine));
        PlugInCheck(host->SetNumProp(QStringLiteral("EditPos"), Config.IdPos));
        PlugInCheck(host->SetNumProp(QStringLiteral("EditSerNr"), Config.SNLine));
        PlugInCheck(host->SetNumProp(QStringLiteral("EditSnPos"), Config.SNPos));
        PlugInCheck(host->SetNumProp(QStringLiteral("PageControl"), LastPage));
    });
}

TPiStatus TOptDialog::EventOnDestroy(const QString &, const QString &, IRemoteHost *host)
{
    return PlugInCall([&] {
        if (!IsPositive(PlugInValue(host->GetModalResult())))
            return;
        // The ports come first: a baud text that is no number raises here, before any field of
        // Config is changed.
        ReadPorts(*host);
        const int rule = PlugInValue(host->GetNumProp(QStringLiteral("ComboBoxRegel")));
        // A number outside the enum, such as -1 for no selection, keeps the former rule.
        Config.Filter = rule >= filtNone && rule <= filtCount ? TFilter(rule) : Config.Filter;
        Config.Anzahl = PlugInValue(host->GetNumProp(QStringLiteral("NumEditAnzahl")));
        Config.Kunde = PlugInValue(host->GetTextProp(QStringLiteral("EditKunde")));
        Config.Objekt = PlugInValue(host->GetTextProp(QStringLiteral("EditObjekt")));
        Config.System = PlugInValue(host->GetTextProp(QStringLiteral("EditSystem")));
        // Brings whatever line breaks the host returns to the CR LF of the stored template and
        // drops a final one: "a\nb\n" becomes "a\r\nb".
        Config.Bem = SplitLines(PlugInValue(host->GetItemsProp(QStringLiteral("EditBemerkung"))))
                         .join(QStringLiteral("\r\n"));
        Config.IdLine = PlugInValue(host->GetNumProp(QStringLiteral("EditIdent")));
        Config.IdPos = PlugInValue(host->GetNumProp(QStringLiteral("EditPos")));
        Config.SNLine = PlugInValue(host->GetNumProp(QStringLiteral("EditSerNr")));
        Config.SNPos = PlugInValue(host->GetNumProp(QStringLiteral("EditSnPos")));
        // Reached only after a positive result, so a cancelled dialog leaves the remembered page
        // as it was.
        LastPage = PlugInValue(host->GetNumProp(QStringLiteral("PageControl")));
    });
}

TPiStatus TOptDialog::EventOnClose(const QString &, const QString &, IRemoteHost *, bool &)
{
    return {};
}

TPiStatus TOptDialog::EventOnClick(const QString &, const QString &, IRemoteHost *)
{
    return {};
}

TPiStatus TOptDialog::EventOnChange(const QString &compName, const QString &, IRemoteHost *host)
{
    return PlugInCall([&] {
        // Changes of other controls need no reaction.
        if (compName != QLatin1String("ComboBoxRegel"))
            return;
        const int rule = PlugInValue(host->GetNumProp(compName));
        PlugInCheck(host->SetEnable(QStringLiteral("NumEditAnzahl"), rule == filtCount));
    });
}
