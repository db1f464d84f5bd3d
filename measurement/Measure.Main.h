#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "measurement/Measure.Upload.h"

#include <memory>

class IResExportHost;
class TResExport;

// The data items a plug-in hands over about the measured object.
MORV_ENUM(TWhatObject, woKunde, woObjekt, woSystem, woPerson, woBemerk, woIdent, woSerie, woBox, woSensor,
          woKalib, woJustage, woAnzahl, woNummer);
// Events the plug-ins receive from the program.
MORV_ENUM(TPiEvent, piUpdate, piBoxState, piUpload);

// What the measurement object asks of the program around it: the plug-ins and the DDE server that
// name an upload, and the windows that edit the measurement. The measurement layer shows no window;
// the program implements this. Main thread only.
class IMeasHost
{
public:
    virtual ~IMeasHost() = default;
    // The integer item of the active plug-in with that identifier; 0 without one.
    virtual int PlugInInfo(int id, TWhatObject what) = 0;
    // Its text item; empty without one.
    virtual QString PlugInData(int id, TWhatObject what) = 0;
    virtual void PlugInEvent(TPiEvent event, int info) = 0;
    // The text of the DDE server item, which is emptied.
    virtual QString TakeDdeItem(const QString &item) = 0;
    // The properties dialog of the rule's standard. True when something changed; newRule is the rule
    // of another standard when the user changed it (else empty).
    virtual bool EditProperties(const PRule &rule, TFileInfo &fileInfo, PRule &newRule) = 0;
    // The limits dialog registered as "Limits"; true when limits or the standard's name changed.
    virtual bool EditLimits(TRule &rule) = 0;
    // The property items a property frame of the rule's standard gives.
    virtual void RulePropList(const PRule &rule, TPropList &list) = 0;
    // The save dialog and main window of the result export.
    virtual IResExportHost *ResExportHost() = 0;
};

// The measurement that the main window shows and into which box uploads are filed: adds the properties
// and limit dialogs, the property list, the naming of an upload by a plug-in or a DDE client and the
// export of its results. Without a host (no main window yet) nothing names an upload, the dialogs
// answer False and plug-ins hear nothing.
class TMeas : public TMeasUpload
{
public:
    TMeas(TRichtlinie standard, IUploadSettings &settings, IMeasHost *host = nullptr);
    ~TMeas() override;

    // The identification text a plug-in gave last.
    const QString &IdentName() const { return FIdentName; }
    QString UserName() const;

    // True when the properties changed; a new standard replaces the rule and converts the rows.
    bool PropsDialog();
    bool LimitsDialog();
    void GetPropList(TPropList &list) override;
    void ExportResult(bool dialog);
    // Takes over the format object and rows of measFile, which goes.
    void Assign(std::unique_ptr<TMeasFile> measFile);

protected:
    void BuildName(QString &name) override;
    void AfterSaveUpload() override;

private:
    void AutoExportResult();
    void TakePlugInData(QString &name);
    void TakeDdeData(QString &name);
    TResExport &ResExport();

    IMeasHost *FHost;
    QString FIdentName;
    std::unique_ptr<TResExport> FResExport;
};
