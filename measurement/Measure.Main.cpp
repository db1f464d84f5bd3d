/*
 * Puts the user's and the program's part around an upload: dialogs, naming and result export,
 * through two interfaces that may be null. The upload code calls back into it twice: BuildName
 * before the file is written, so that properties from plug-ins and DDE are in the rule by then,
 * and AfterSaveUpload once the upload is stored. The export object is made at first use and then
 * shared by automatic and manual exports.
 */
#include "measurement/Measure.Main.h"

#include "measurement/Measure.Options.h"
#include "measurement/Result.Export.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"

#include "foundation/base/PropList.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Measure.Main", text);
}
} // namespace

TMeas::TMeas(TRichtlinie standard, IUploadSettings &settings, IMeasDialogs *dialogs, IMeasNaming *naming)
    : TMeasUpload(standard, settings), FDialogs(dialogs), FNaming(naming)
{}

// Defaulted here, where TResExport is a complete type; unique_ptr needs that to delete it.
TMeas::~TMeas() = default;

QString TMeas::UserName() const
{
    return MeasFile().FileInfo().FileUser;
}

bool TMeas::PropsDialog()
{
    if (!FDialogs)
        return false;
    PRule newRule;
    if (!FDialogs->EditProperties(MeasFile().GetRule(), MeasFile().FileInfo(), newRule))
        return false;
    // Set only when the user chose another standard. The rows are converted after SetRule, when
    // the new rule is in place.
    if (newRule) {
        MeasFile().SetRule(newRule);
        TRule::FreeRule(newRule);
        UpdateRowPhysic();
    }
    Rows().SetCompression(MeasFile().FileInfo().Compress);
    return true;
}

bool TMeas::LimitsDialog()
{
    return FDialogs && FDialogs->EditLimits(Rule());
}

void TMeas::GetPropList(TPropList &list)
{
    list = TPropList();
    if (FDialogs)
        FDialogs->RulePropList(MeasFile().GetRule(), list);
    list.Add(QStringLiteral("File"), Tr("Datei:"), MeasFile().WorkFileName());
    list.Add(QStringLiteral("Calib"), Tr("Kalibrierung") + QLatin1Char(':'),
             DatumToStr(Rule().Sen[0].Ergebnis.CalDate, false));
}

TResExport &TMeas::ResExport()
{
    if (!FResExport)
        FResExport = std::make_unique<TResExport>(FSettings.MeasOptions(),
                                                  FDialogs ? FDialogs->ResExportHost() : nullptr);
    return *FResExport;
}

void TMeas::AutoExportResult()
{
    const auto results = TResults::CreateFromMeas(MeasName(), Rule());
    ResExport().ExportUpload(*results, FIdentName);
}

void TMeas::ExportResult(bool dialog)
{
    const auto results = TResults::CreateFromMeas(MeasName(), Rule());
    ResExport().ExportManual(*results, dialog, MeasFile().WorkFileName());
}

void TMeas::AfterSaveUpload()
{
    if (FSettings.MeasOptions().ExportOpt.AutoExport)
        AutoExportResult();
    if (FNaming)
        FNaming->UploadStored();
}

void TMeas::BuildName(QString &name)
{
    // The DDE server comes last and wins: with series "A1" from a plug-in and serial "B2" from DDE
    // the name is "B2", with a blank serial it stays "A1".
    name.clear();
    TakePlugInData(name);
    TakeDdeData(name);
}

void TMeas::TakePlugInData(QString &name)
{
    if (!FNaming)
        return;
    const std::optional<TPlugInNames> names = FNaming->PlugInNames();
    if (!names)
        return;
    TPropBas &bas = Rule().Prop.Bas;
    bas.Kunde = string64(names->Kunde);
    bas.Objekt = string64(names->Objekt);
    bas.System = string64(names->System);
    Rule().Bemerkung = names->Bemerkung;
    FIdentName = names->Ident;
    name = names->Serie;
}

void TMeas::TakeDdeData(QString &name)
{
    if (!FNaming)
        return;
    // Reading empties the item, so an old serial number does not name the next upload.
    const QString serial = FNaming->TakeDdeItem(QStringLiteral("SerialNumber")).trimmed();
    if (!serial.isEmpty())
        name = serial;
    const QString object = FNaming->TakeDdeItem(QStringLiteral("ObjectName")).trimmed();
    if (!object.isEmpty())
        Rule().Prop.Bas.Objekt = string64(object);
}

void TMeas::Assign(std::unique_ptr<TMeasFile> measFile)
{
    // measFile must not be null; it is destroyed on return, after its contents went over.
    measFile->AssignTo(*this);
}
