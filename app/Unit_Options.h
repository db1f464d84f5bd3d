#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Global.h"
#include "foundation/base/Rects.h"
#include "foundation/registry/RegNode.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

// What the options dialog calls the display settings, the sections of the text export and the box
// settings.
MORV_ENUM(TDisplFlag, dfSaveBounds, dfShowLogo, dfShowValid, dfShowHint, dfStatusHint, dfSaveStyle);
using TDisplFlags = TEnumSetOf<TDisplFlag>;
MORV_ENUM(TExpFlag, efHeader, efCompany, efProperties, efSensor, efResults, efData);
using TExpFlags = TEnumSetOf<TExpFlag>;
MORV_ENUM(TSensFlag, sfSnInFileName, sfAutoDelete, sfChangeRule, sfOpenLast, sfMoveFile, sfCompress,
          sfBlockPath, sfDatePath, sfPrevUpload);
using TSensFlags = TEnumSetOf<TSensFlag>;

// The result export.
MORV_ENUM(TExportFormat, expCSV, expQDAS);
MORV_ENUM(TExportSep, esSemicolon, esComma, esTab, esPipe);
MORV_ENUM(TExpDecSep, dsComma, dsPeriod);
MORV_ENUM(TExportDate, edDate, edStamp);
MORV_ENUM(TExpAutoMode, xamUpload, xamFix);

struct TExportOptions
{
    TExportFormat Format = expCSV;
    bool AutoExport = false; // export the results after every upload
    bool MultiLines = false;
    bool Header = false;
    TExportDate DateForm = edDate;
    TExportSep ValSeperator = esSemicolon;
    TExpDecSep DecSeperator = dsComma;
    TExpAutoMode AutoMode = xamUpload;
    bool LabelImport = false; // take the file name from an imported label
    QString DefaultName;      // preset file name without path
    QString ManuPath;         // file of the last manual export
    QString FixPath;          // file of the automatic export in xamFix mode
    bool MenuValid = false;   // not stored
};

// The five header lines of the tester in printed protocols.
using TUserInfo = std::array<QString, 5>;

struct TUser
{
    TUserInfo Info;
    QString Logo;      // the logo picture of the protocol
    qint32 Margin = 0; // margin around the logo in percent (0 to 40)
};

// The settings of the measuring program, in plain fields, and where each one lives in the registry:
// one declarative tree under HKEY_CURRENT_USER "Software\Quarnetix\Morvellant". Node 1 holds the values
// shared by all instances, node 2 those of this program instance (its own key for instances 2 to 10 or
// a named instance), node 3 the display, export and calibration settings with four sub-keys. Switch 0
// leaves out nodes 2 and 3.
//
// One object exists while the program runs; it is used on the main thread, and the driver factory
// saves the box models from a ticker thread. Registry failures while writing or deleting reach the
// caller of Load, Save and the setters.
class TOptions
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
    void Save();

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
    TExpFlags ExpFlags;
    qint32 ExpDelta = 0;
    QString ExportPath;
    TUser User;
    QString Port;
    QString RefPort;
    QString WegPort;
    qint32 StabTol = 0;
    qint32 StabRoh = 0;
    qint32 StabZeit = 0;
    QString CalFile;
    TSensFlags SensFlags;
    QString SensPath;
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
    TExportOptions ExportOpt;
    qint32 RemoteDelay = 0;

private:
    // The three top-level nodes.
    TRegNode *Node(int number) const;
    void SetDefAllowed(bool on);
    void SaveCommon();

    std::unique_ptr<TRegNode> FRegNode;
    quint32 FLocale = 0;
    qint32 FUpLoadNr = 0;
    TBroadcast FBroadcast;
};

// The product key and the key of this program instance below HKEY_CURRENT_USER.
QString ProductKey();
QString InstanceKey(int instanceNumber, const QString &instanceName);
