#include "dbtree/Data.Properties.Agent.h"

#include "database/Data.Adaption.h"
#include "database/Data.Build.h"
#include "database/Data.Main.h"
#include "dbtree/Data.Properties.h"
#include "foundation/base/PropList.h"
#include "resultdb/Data.Types.h"
#include "richtext/RtfPlainText.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Data.Properties.Agent", text);
}

TGroups Groups(std::initializer_list<int> groups)
{
    TGroups result;
    for (const int group : groups)
        result.set(std::size_t(group));
    return result;
}

QString EntityName(TEntity entity)
{
    return TEnumStrings<TEntity, TEnumFilterPrefix>::AsString(entity);
}

// The row of a record's report type (of its lookup's values).
bool IsReportType(const TEntry *entry)
{
    return entry->EntryType()->Name() == QLatin1String("ReportType") &&
           entry->EntryType()->TypeID() == fcType;
}

} // namespace

TPropAgent::TPropAgent(TDataMain &dataMain)
    : TPropAgent(dataMain, QStringLiteral("Define-Properties"),
                 std::make_unique<TPropDataSets>(GetDataBaseSystem()), dataMain.DefAdapter(),
                 Groups({0, 1, 3}))
{}

TPropAgent::TPropAgent(TDataMain &dataMain, const QString &name, std::unique_ptr<TPropDataSets> dataSets,
                       TDataAdaption &adaption, TGroups canEdit)
    : TListAgent(nullptr, eNone), FDataMain(dataMain), FDataSets(std::move(dataSets)), FCanEdit(canEdit)
{
    SetName(name);
    FFactory = std::make_unique<DataProperties::TEntryTypeFactory>(*TypeBase(), adaption, *FDataSets);
    FFactory->OnGetProperty = [](int typeID) -> QString {
        TDataBuild &build = GetDataBuild();
        switch (typeID) {
        case 7:
            return build.DBMS_Name();
        case 13:
            return build.DBMS_Vers();
        case 15:
            return build.Catalog();
        default:
            return QStringLiteral("---");
        }
    };
    // A new body type replaces the rule's locations: the check-list row shows them at once.
    FDataSets->OnBodyTypeChanged = [this](const QVariant &value) {
        if (TEntries *entries = Entries())
            if (TEntry *locations = entries->Items().FindByName(QStringLiteral("Location"), -1))
                locations->UpdateValue(value, false);
    };
    SetEntries(std::make_unique<TEntries>(TypeBase()));
    TRemoteEntries::Instance().Add(name, this);
}

TPropAgent::~TPropAgent()
{
    if (TRemoteEntries *remote = TRemoteEntries::Existing())
        remote->Unregister(this);
}

void TPropAgent::InitEntries()
{
    // Every collection gets the groups, also the one a list view's factory puts in place of the first.
    TEntries *entries = Entries();
    entries->SetVisible(Groups({0, 1, 2, 3, 4}));
    entries->SetCanRead(Groups({0, 1, 2, 3}));
    entries->SetCanEdit(FCanEdit);
    entries->SetCanWrite(FCanEdit);
}

void TPropAgent::AttachAdapter()
{
    Adapter()->SetOnSwitch([this](TEntry *entry) {
        if (!OnSwitch || !entry)
            return;
        const TEntryType *type = entry->EntryType();
        OnSwitch(type->Help().isEmpty() ? type->Hint() : type->Help());
    });
}

void TPropAgent::Open(const TSelectPath &selection)
{
    if (selection.Entity != FEntity) {
        Close();
        FEntity = selection.Entity;
        FFactory->CreateTypes(FEntity);
    }
    FError.clear();
    if ((FEntity != eNone && selection.ID() != 0) || FEntity == eProps)
        OpenEntries(selection);
    else
        Entries()->Close();
    ReportValidity();
}

void TPropAgent::OpenEntries(const TSelectPath &selection)
{
    FFactory->IsNewPass = false;
    OpenRecord(FEntity, selection.ID());
}

void TPropAgent::OpenRecord(TEntity entity, int id)
{
    TPropDataSet *dataSet = FDataSets->GetDataSet(entity);
    dataSet->Close();
    dataSet->NoCloseAtBrowse = true;
    dataSet->Open(id);
    Load(dataSet, id);
    if (FReportTypeName.isEmpty())
        for (const auto &entry : Entries()->Items())
            if (IsReportType(entry.get()))
                FReportTypeName = entry->EntryType()->Name();
}

void TPropAgent::Close()
{
    Entries()->Close();
    if (FEntity != eNone)
        FDataSets->GetDataSet(FEntity)->Close();
}

void TPropAgent::Refresh()
{
    if (FEntity == eNone)
        return;
    TPropDataSet *dataSet = FDataSets->GetDataSet(FEntity);
    const int id = Entries()->DataID();
    dataSet->Close();
    dataSet->Open(id);
    Load(dataSet, id);
}

void TPropAgent::UpdateName(TEntity entity, const QString &name)
{
    if (entity != FEntity)
        return;
    for (const auto &entry : Entries()->Items())
        if (entry->EntryType()->TypeID() == fcLabel)
            entry->UpdateValue(name, false);
}

void TPropAgent::GetPropList(TPropList &list)
{
    TDataAdaption &adaption = FDataMain.DefAdapter();
    for (const auto &entry : Entries()->Items()) {
        const TEntryType *type = entry->EntryType();
        if (!adaption.HasReport(FEntity, type->Name()))
            continue;
        if (type->EditType() == etMemo || type->EditType() == etRichtext) {
            const QString value = entry->Value().toString();
            list.Add(QStringLiteral("Note"), type->Caption(),
                     type->EditType() == etRichtext ? RtfToPlainText(value) : value);
            list.Add(QStringLiteral("PlainNote"), type->Caption(), entry->DisplayValue());
        } else if (type->Name() == FReportTypeName) {
            list.Add(type->Name(), type->Caption(), entry->DisplayValue());
        }
    }
}

bool TPropAgent::CanSaveList()
{
    // The recorder listens to the remote entries while it records.
    const TRemoteEntries *remote = TRemoteEntries::Existing();
    return remote && remote->OnChanged;
}

bool TPropAgent::SelectPath(TEntry *entry, QString &fileName)
{
    return entry->EntryType()->TypeID() == fcPath && OnSelectPath && OnSelectPath(fileName);
}

QString TPropAgent::ItemCaption(TEntry *entry)
{
    const TEntryTypeSet *typeSet = entry->EntryType()->TypeSet();
    return typeSet && typeSet->Entity() == FEntity ? EntityName(FEntity) : QString();
}

void TPropAgent::HandleError(TEntry *entry, TValidMode mode)
{
    if (mode == vmRead) {
        if (FError.isEmpty() || entry->Error() == 0)
            FError = ErrorMessage(entry);
        return;
    }
    // A row was edited: the first row in order with a message decides the record's validity.
    FError.clear();
    for (const auto &item : Entries()->Items()) {
        item->Validate(vmRead);
        FError = ErrorMessage(item.get());
        if (!FError.isEmpty())
            break;
    }
    ReportValidity();
}

QString TPropAgent::ErrorMessage(const TEntry *entry)
{
    const QString caption = entry->EntryType()->Caption();
    switch (entry->Error()) {
    case 1:
        return Tr("Eintrag für \"%1\" fehlt").arg(caption);
    case 100:
        return Tr("%1 doppelt").arg(caption);
    default:
        return {};
    }
}

void TPropAgent::ReportValidity()
{
    if (OnValidate)
        OnValidate(!FError.isEmpty(), FError);
}

TPropAgentSync::TPropAgentSync(TDataMain &dataMain)
    : TPropAgent(dataMain, QStringLiteral("Sync-Properties"),
                 std::make_unique<TPropDataSetsSync>(GetDataBaseSystem()), dataMain.SyncAdapter(),
                 Groups({1, 3}))
{}

void TPropAgentSync::OpenEntries(const TSelectPath &selection)
{
    // A new pass is edited whole: its time and the other details are its own until it is written.
    const bool newPass = selection.Entity == eBody;
    const TGroups rights = newPass ? Groups({1, 2, 3}) : Groups({1, 3});
    Entries()->SetCanEdit(rights);
    Entries()->SetCanWrite(rights);
    if (!newPass) {
        TPropAgent::OpenEntries(selection);
        return;
    }
    const int pass = selection.Items(ePass);
    FFactory->IsNewPass = true;
    FFactory->CreateTypes(ePass);
    OpenRecord(ePass, pass);
    if (pass == FPassID)
        return;
    FPassID = pass;
    for (const auto &entry : Entries()->Items()) {
        if (entry->EntryType()->EditType() == etDateTime || entry->EntryType()->EditType() == etDate)
            entry->UpdateValue(FDataSets->FreePassTime(pass), true);
        else if (entry->EntryType()->Name() == FReportTypeName)
            entry->UpdateValue(FDataSets->GetReportType(selection.Items(eInspection)), true);
    }
    Entries()->Write(nullptr);
    Entries()->Reset();
}
