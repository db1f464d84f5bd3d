#pragma once

#include "measurement/Measure.Upload.h"

#include <memory>
#include <optional>

class IResExportHost;
class TResExport;

// What a plug-in says of an upload: the customer, object and system of its properties, its remark, the
// identification text and the series name that names its file.
struct TPlugInNames
{
    QString Kunde;
    QString Objekt;
    QString System;
    QString Bemerkung;
    QString Ident;
    QString Serie;
};

// Where the name of an upload comes from besides its path: the plug-ins and the DDE server, which the
// program implements. Main thread only.
class IMeasNaming
{
public:
    virtual ~IMeasNaming() = default;
    // What the program's plug-ins say of the upload being named; none when no plug-in has data for it.
    virtual std::optional<TPlugInNames> PlugInNames() = 0;
    // An upload was stored: the plug-ins hear of it.
    virtual void UploadStored() = 0;
    // The text of the DDE server item, which is emptied.
    virtual QString TakeDdeItem(const QString &item) = 0;
};

// The windows that edit a measurement; the measurement layer shows none itself, the program
// implements this. Main thread only.
class IMeasDialogs
{
public:
    virtual ~IMeasDialogs() = default;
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
// export of its results. Without dialogs they answer False; without naming nothing names an upload
// and no plug-in hears of it.
class TMeas : public TMeasUpload
{
public:
    TMeas(TRichtlinie standard, IUploadSettings &settings, IMeasDialogs *dialogs = nullptr,
          IMeasNaming *naming = nullptr);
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

    IMeasDialogs *FDialogs;
    IMeasNaming *FNaming;
    QString FIdentName;
    std::unique_ptr<TResExport> FResExport;
};
