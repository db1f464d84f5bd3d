#pragma once

#include "plugins/interface/PlugIn.Types.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <vector>

class TRegNode;

// One plug-in library the program knows: its name (the library is "<folder><name>.so"), the major and
// minor file version the program requires, its number in the program and its description. Its switch
// is the value "Active" in the key "<list key>\<name>" of the user hive. While active, its library is
// loaded, the version accepted and its two interfaces (if it offers them) held; they are cleared before
// the library is freed. Failures to load are reported on the dialog bus with their cause (a missing
// export, a refused version, anything the library threw while it was loaded or asked) and leave the
// plug-in off with its switch stored. Main thread only.
class TPlugIn
{
public:
    TPlugIn(QString name, QString regKey, QString folder, std::uint16_t major, std::uint16_t minor,
            std::uint16_t id, QString descript);
    ~TPlugIn();
    TPlugIn(const TPlugIn &) = delete;
    TPlugIn &operator=(const TPlugIn &) = delete;

    const QString &Name() const { return FName; }
    std::uint16_t Id() const { return FId; }
    QString Description() const;
    bool Active() const { return FActive; }
    // Its library file lies in the folder (whether it loads is another question).
    bool Installed() const;
    // Loads or unloads and stores the switch; nothing when the state does not change.
    void SetActive(bool value);
    // "n.a." before a version was read, else "%d.%d.%d.%d" when the release is not 0, else "%d.%d.%d".
    QString Version() const;
    const TVersion &FileVersion() const { return FVersion; }
    IClientCmmd *Cmnd() const { return FCmnd; }
    IClientData *Data() const { return FData; }

    // Fills menu with the record's defaults, then asks the active plug-in for entry index.
    bool GetMenu(int index, TExtMenuItem &menu);
    // Passes the locale on; the first switch is held back under the debug flag that keeps the start's
    // language.
    void SwitchLanguage(std::uint32_t locale);

private:
    void Load();
    // Checks the loaded library through its exports and takes its interfaces; the cause of a refusal, or
    // an empty text when the plug-in is taken.
    QString Accept();
    void Unload();
    void WriteSwitch();
    QString LibraryFile() const;
    // The switch's node, bound to active.
    std::unique_ptr<TRegNode> RegNode(bool &active) const;

    QString FName;
    QString FRegKey;
    QString FFolder;
    std::uint16_t FMaj;
    std::uint16_t FMin;
    std::uint16_t FId;
    QString FDescript;
    QLibrary FModule;
    bool FActive = false;
    TVersion FVersion;
    IClientCmmd *FCmnd = nullptr;
    IClientData *FData = nullptr;
    bool FLangEnable = false;
};

// The plug-ins of the program in the order they were added, found by number (the first of a number
// wins). Every operation that names a plug-in acts only on an active one and answers false, 0 or an
// empty text otherwise. Calls into plug-ins pass the host, whose failures the plug-in hands back and
// which raise EPlugInError here. Main thread only.
class TPlugInList
{
public:
    // regKey: the key below which each plug-in has its own; folder: where the libraries lie, with "/".
    TPlugInList(QString regKey, QString folder);
    ~TPlugInList();
    TPlugInList(const TPlugInList &) = delete;
    TPlugInList &operator=(const TPlugInList &) = delete;

    // The host command object passed into the plug-ins; nullptr until the program sets it.
    void SetHost(IHostCommand *host) { FHost = host; }

    // Registers a plug-in; an active one is loaded at once. descript is already translated.
    TPlugIn &Add(const QString &name, std::uint16_t major, std::uint16_t minor, std::uint16_t id,
                 const QString &descript);
    const std::vector<std::unique_ptr<TPlugIn>> &Items() const { return FItems; }
    // The first plug-in with this number, active or not; nullptr when there is none.
    TPlugIn *Find(int id) const;
    // The first plug-in with this number when it is active.
    TPlugIn *FindActive(int id) const;
    bool Exist(int id) const { return FindActive(id) != nullptr; }

    void SwitchLanguage(std::uint32_t locale);
    void HandleMenu(int id, TMenuTag tag);
    // The update before the entry with the tag shows: piUpdate with the tag.
    void UpdateMenu(int id, TMenuTag tag);
    // The event to every active plug-in with a command interface, in list order.
    void HandleEvent(TPiEvent event, int info);
    // One bit per plug-in in list order, the first in the highest of the used bits; set when active.
    std::uint32_t Activations() const;

    bool Connect(int id, int mode);
    void Disconnect(int id, int mode);
    int GetInfo(int id, TWhatObject what);
    QString GetData(int id, TWhatObject what);
    // With waAppend.
    bool SetData(int id, TWhatObject what, const QString &data);
    bool SetData(int id, TWhatAction action, TWhatObject what, const QString &data);

private:
    IClientCmmd *Cmnd(int id) const;
    IClientData *Data(int id) const;

    QString FRegKey;
    QString FFolder;
    IHostCommand *FHost = nullptr;
    std::vector<std::unique_ptr<TPlugIn>> FItems;
};
