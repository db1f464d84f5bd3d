#pragma once

#include "box/drivers/Sensor.BoxOptions.h"
#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Global.h"
#include "foundation/base/Rects.h"
#include "foundation/registry/RegNode.h"
#include "measurement/Measure.Options.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

// What the options dialog calls the display settings.
MORV_ENUM(TDisplFlag, dfSaveBounds, dfShowLogo, dfShowValid, dfShowHint, dfStatusHint, dfSaveStyle);
using TDisplFlags = TEnumSetOf<TDisplFlag>;

// The settings of the measuring program, in plain fields, and where each one lives in the registry:
// one declarative tree under HKEY_CURRENT_USER "Software\Quarnetix\Morvellant". Node 1 holds the values
// shared by all instances, node 2 those of this program instance (its own key for instances 2 to 10 or
// a named instance), node 3 the display, export and calibration settings with four sub-keys. Switch 0
// leaves out nodes 2 and 3.
//
// The measurement layer reads its part (TMeasOptions) directly; the box layer reads and writes its part
// through IBoxOptions.
//
// One object exists while the program runs; it is written on the main thread only (the box layer
// hands its writes there). A registry failure while writing or deleting (a hive that
// another process holds locked beyond the registry's wait among them) reaches the caller of Load, Save
// and the setters as EMorvellant saying that the options cannot be loaded or saved, with the registry's
// error inside.
class TOptions : public TMeasOptions, public IBoxOptions
{
public:
    // Builds the tree; node 2's key comes from InstanceNumber and InstanceName as they are now. No
    // registry access.
    TOptions();
    ~TOptions();
    TOptions(const TOptions &) = delete;
    TOptions &operator=(const TOptions &) = delete;

    // Reads the options; stored options of another layout (or none) are deleted and the defaults
    // written. Derives Automation, NoAutoFiles and PrevUpload from the command line and the flags, and
    // sets an empty SensPath to the documents folder's "Morvellant".
    void Load(const QStringList &arguments = QCoreApplication::arguments());
    // Writes what changed; nodes 2 and 3 only without the debug flag debugKeineOptionenSpeichern.
    void Save() override;

    // IBoxOptions: SensType and SensRefType, MessIndex and MessModus.
    TBoxType SlotModel(TSensorNum sn) const override;
    void SetSlotModel(TSensorNum sn, TBoxType model) override;
    TMessIndex SequenceIndex() const override { return MessIndex; }
    TReihung SequenceKind() const override { return MessModus; }
    void SetSequence(TMessIndex index, TReihung kind) override;

    quint32 Locale() const { return FLocale; }
    // Stores the locale and writes node 1 at once, even while saving is suppressed.
    void SetLocale(quint32 locale);

    qint32 UpLoadNr() const { return FUpLoadNr; }
    // Takes the absolute value as the upload number, resets UpLoadId, writes node 1 and tells the
    // other instances (message code 3 with value as given); nothing when the number is the same.
    void SetUpLoadNr(qint32 value);
    // Announces value as a new number: the other instances take it even when it is lower.
    void NewUploadNr(qint32 value);
    // An upload number announced by another instance: a smaller positive one is answered with the own
    // number; otherwise it is taken over without saving or announcing.
    void ImportUploadNr(qint32 value);

    // Exchanges Port and RefPort and saves.
    void SwapPorts();

    // How the options tell the other instances (code, value); the instance message by default.
    using TBroadcast = std::function<void(int code, qint32 value)>;
    void SetBroadcast(TBroadcast broadcast) { FBroadcast = std::move(broadcast); }

    TRegNode *RegNode() const { return FRegNode.get(); }

    qint32 RegID = 0; // the layout mark of the stored options
    TDisplFlags DisplFlags;
    QString Style;
    qint32 ValidColor = 0;  // colour of the valid zone in charts (0x00BBGGRR)
    quint32 Mittelzeit = 0; // averaging of live values in ms
    qint32 History = 0;
    qint32 Zoom = 0;
    qint32 Charts = 0; // 0 all charts printed, 1 only one
    TRect Margin;      // page margins of printed protocols in percent (0 to 16 each)
    bool Marker = false;
    QString ExportPath;
    QString Port;
    QString RefPort;
    QString WegPort;
    qint32 StabTol = 0;
    qint32 StabRoh = 0;
    qint32 StabZeit = 0;
    QString CalFile;
    TBoxType SensType = btNone;
    TBoxType SensRefType = btNone;
    QString SensConfig;
    TMessIndex UpLoadId;
    TMessIndex MessIndex;
    TReihung MessModus = rSingle;
    TRichtlinie Richtlinie = richtKein;
    qint32 AdcFullScale = 0;
    bool Automation = false; // not stored
    bool AutoUpload = false;
    bool PrevUpload = false; // not stored
    bool AllowMulti = false;
    bool NoAutoFiles = false; // not stored
    qint32 RemoteDelay = 0;

private:
    // The three top-level nodes.
    TRegNode *Node(int number) const;
    void SetDefAllowed(bool on);
    void SaveCommon();
    // Writes what changed of node 1 alone or of every node; a registry failure raises EMorvellant.
    void Write(bool commonOnly);

    std::unique_ptr<TRegNode> FRegNode;
    quint32 FLocale = 0;
    qint32 FUpLoadNr = 0;
    TBroadcast FBroadcast;
};

// The key of this program instance below HKEY_CURRENT_USER.
QString InstanceKey(int instanceNumber, const QString &instanceName);
