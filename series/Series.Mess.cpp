/*
 * Takes one measurement of a test series from its file, or from data held in memory, to a
 * synchronised state and works out the state the operator sees. Create or Replace binds the file,
 * LoadFile reads it, ValidateSync compares it with the series' point, and Synchronisierung writes
 * the series' settings into it and may move it. Load state, validation result and sync state are
 * kept apart; State ranks them in that order. Property access goes through SyncFile to the file's
 * rule, while the full document of a file on disk is built on demand. Validation has to follow
 * loading, since it leaves unloaded items alone.
 */
#include "series/Series.Mess.h"

#include "foundation/base/Numerics.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Meas.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "series/Series.FileMove.h"
#include "series/Series.OwnerList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The German texts passed in are the lookup keys within the context "Series.Mess". Changing a text
// or the context detaches its translation, and translate then returns the source text itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("Series.Mess", text);
}

const QString DataFileName = QStringLiteral("MorvelData");

TOwnerList<TSyncItem> OwnerList;

// The standards whose limits depend on the measuring kind: another kind is a limit conflict.
bool LimitsFollowMeasKind(TRichtlinie standard)
{
    switch (standard) {
    case richtKein:
    case richtKom:
    case richtTutX:
    case richtTutH:
    case richtTutF:
    case richtTutG:
    case richtDB:
    case richtBaX:
    case richtTutI:
    case richtBaX2:
    case richtTutA:
    case richtBaX3:
    case richtBaX4:
    case richtVDV:
    case richtBaX5:
    case richtBaX6:
        return true;
    // A standard not listed above accepts a differing measuring kind: ValidateSync then gives rOK
    // instead of rLimit or rEmpty. A standard newly added to the enumeration lands here until it
    // is listed.
    default:
        return false;
    }
}

// The states Ignore can act on. They are a subset of the error states below: an unsaved,
// unreadable or double file is an error that Ignore leaves as it is.
bool IsIgnorableState(TState state)
{
    return state == TState::sLimit || state == TState::sRule || state == TState::sError;
}

bool IsErrorStateValue(TState state)
{
    switch (state) {
    case TState::sLimit:
    case TState::sRule:
    case TState::sError:
    case TState::sUnsave:
    case TState::sLoad:
    case TState::sDouble:
        return true;
    default:
        return false;
    }
}

// folder is the measurement folder or lies below it (compared as the paths are written).
bool InMeasurementFolder(const QString &folder, const QString &sensPath)
{
    if (sensPath.isEmpty())
        return false;
    const QString root = QDir::cleanPath(sensPath);
    const QString path = QDir::cleanPath(folder);
    // The slash is added before the prefix test so that a sibling folder does not count: with root
    // "/data/mess", "/data/mess/a" is inside but "/data/mess2" is not. cleanPath drops a trailing
    // slash except for a root such as "/", which is why the ending is checked first.
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

const TMeasOptions *TSyncContext::MeasOptions() const
{
    return Options ? Options : ProgramMeasOptions();
}

// ---- Making and owning items -----------------------------------------------------------------------

PSyncItem TSyncItem::Register(PSyncItem item)
{
    return OwnerList.Register(std::move(item));
}

PSyncItem TSyncItem::Create()
{
    return Register(PSyncItem(new TSyncItem()));
}

// Only the path is taken over. Changes that other holds in memory, its result key and its ignore
// flags do not reach the new item, which reads the file itself.
PSyncItem TSyncItem::Create(const TSyncItem &other)
{
    return CreateAndLoad(other.WorkFileName());
}

PSyncItem TSyncItem::Create(const QString &fileName, TValid valid)
{
    PSyncItem item = Create();
    item->Bind(fileName);
    item->FValid = valid;
    return item;
}

PSyncItem TSyncItem::CreateAndLoad(const QString &fileName)
{
    PSyncItem item = Create(fileName, fUndef);
    item->LoadFile();
    return item;
}

PSyncItem TSyncItem::CreateFromDB(const QString &fileName, const QString &title, const QString &barcode,
                                  TValid valid, int resultId, bool inSync)
{
    PSyncItem item(new TSyncItem());
    // Either state differs from lsNone, so a later LoadFile call returns at once and State reports
    // sDone or sSync without looking at a rule.
    item->FLoadState = inSync ? lsDone : lsSync;
    if (!fileName.isEmpty())
        item->Bind(fileName);
    // Has to come after Bind, which sets the short name to the file's base name and would
    // overwrite the title.
    item->FShortName = title;
    item->SetScanCode(barcode);
    item->FValid = valid;
    item->FResultID = resultId;
    return item;
}

PSyncItem TSyncItem::CreateMeas(const PRule &rule, int resultId)
{
    PSyncItem item = Create();
    item->FResultID = resultId;
    // The TMeasFile constructor fills this pointer in with the data file it makes. The document
    // keeps that file, so the pointer is just borrowed for setting the rule.
    IMeasFile *dataFile = nullptr;
    item->FMeasFile = std::make_unique<TMeasFile>(DataFileName, richtNil, dataFile);
    dataFile->SetRule(rule);
    // From here on SyncFile answers with the document's own data file, so property access and
    // synchronisation work on the item although FOwnSyncFile is empty.
    item->FMeasIsSync = true;
    item->FLoadState = lsSync;
    return item;
}

TSyncItem::~TSyncItem() = default;

void TSyncItem::CreateOwnerList()
{
    OwnerList.Create();
}

void TSyncItem::ClearOwnerList()
{
    OwnerList.Clear();
}

void TSyncItem::FreeOwnerList()
{
    OwnerList.Free();
}

bool TSyncItem::OwnerListHolds(const TSyncItem *item)
{
    return OwnerList.Holds(item);
}

// The item lives on if a series list or another caller still shares it; what ends here are the
// owner list's reference and the one passed in, which is null afterwards.
void TSyncItem::Remove(PSyncItem &item)
{
    OwnerList.Remove(item);
    item.reset();
}

// ---- Files ---------------------------------------------------------------------------------------------

void TSyncItem::Bind(const QString &fileName)
{
    FOwnSyncFile = TMeasFile::CreateSyncFile(fileName);
    // Keeps the path as it was bound. MoveToObjectFolder changes the work file's path but not this
    // one, and needs it afterwards to find the folder the file came from.
    FLastFile = fileName;
    FShortName = QFileInfo(fileName).completeBaseName();
}

void TSyncItem::ReleaseFiles()
{
    FOwnSyncFile.reset();
    FMeasFile.reset();
    // Must go together with FMeasFile: SyncFile dereferences the document without a null check
    // while this flag is set.
    FMeasIsSync = false;
}

// The one place that decides which object stands for the file: the document's data file for a
// file-less item, otherwise the separate sync file. The pointer is borrowed and becomes invalid
// when Replace, AppendMeasFile or TakeMeasFile exchanges or hands over the files.
ISyncFile *TSyncItem::SyncFile() const
{
    if (FMeasIsSync)
        return dynamic_cast<ISyncFile *>(&FMeasFile->MeasFile());
    return FOwnSyncFile.get();
}

QString TSyncItem::WorkFileName() const
{
    const ISyncFile *file = SyncFile();
    return file ? file->WorkFileName() : QString();
}

// Null both without a file and for a file that has no rule. The property methods build on this,
// which is how they fall back to a default when read and do nothing when written.
TRule *TSyncItem::FileRule() const
{
    const ISyncFile *file = SyncFile();
    return file ? file->GetRule().get() : nullptr;
}

// Builds the document from the current work file on first use and then keeps it. It is a second
// object beside the sync file, so a change to the file on disk does not show here until the
// document is dropped, as ReLoadFile does.
TMeasFile &TSyncItem::MeasDocument()
{
    if (!FMeasFile)
        FMeasFile = std::make_unique<TMeasFile>(WorkFileName());
    return *FMeasFile;
}

void TSyncItem::Replace(const QString &fileName)
{
    ReleaseFiles();
    Bind(fileName);
    // Both resets are needed before LoadFile, which does nothing for an item that is not lsNone or
    // that has a result key.
    FLoadState = lsNone;
    FResultID = 0;
    LoadFile();
}

void TSyncItem::Replace(const TSyncItem &other)
{
    Replace(other.WorkFileName());
}

void TSyncItem::AppendMeasFile(const PRule &rule)
{
    if (FMeasFile)
        return;
    FOwnSyncFile.reset();
    IMeasFile *dataFile = nullptr;
    // Only the standard is taken from rule; its properties are not copied. The load state also
    // stays as it was, unlike in CreateMeas.
    FMeasFile = std::make_unique<TMeasFile>(DataFileName, rule->Richtlinie(), dataFile);
    FMeasIsSync = true;
}

std::unique_ptr<TMeasFile> TSyncItem::TakeMeasFile()
{
    // Cleared before the document leaves, so that SyncFile falls back to FOwnSyncFile instead of
    // reaching through an empty pointer. An item on disk keeps its sync file and can build a new
    // document later.
    FMeasIsSync = false;
    return std::move(FMeasFile);
}

void TSyncItem::LoadFile()
{
    if (FLoadState != lsNone || FResultID != 0)
        return;
    ISyncFile *file = SyncFile();
    if (!file) {
        FLoadState = lsError;
        return;
    }
    // A failed read ends as a load state and not as an exception, so one unreadable file does not
    // stop the loading of a whole list. Exceptions not derived from std::exception still pass
    // through.
    try {
        file->LoadWorkFile();
    } catch (const std::exception &) {
        FLoadState = lsError;
        return;
    }
    const TLoadError error = file->LoadError();
    FLoadState = error == leOk || error == leNewer2 ? lsOk : lsError;
}

void TSyncItem::ReLoadFile()
{
    if (FLoadState == lsNoFile)
        return;
    // Properties are emptied first so that those the file no longer contains do not survive from
    // the earlier load.
    if (TRule *rule = FileRule())
        rule->Prop = TProp();
    // The document read before would show the old rows.
    if (!FMeasIsSync)
        FMeasFile.reset();
    FLoadState = lsNone;
    LoadFile();
}

// ---- Validation and synchronisation --------------------------------------------------------------------

void TSyncItem::ValidateSync(TState state, TRichtlinie standard, const TSyncList &list, int durchgang,
                             int messart, TSyncMode syncMode)
{
    // An unpaired measurement is settled here, before the checks for doubles and unsaved changes.
    // Express mode goes on, because there a measurement may be written without a point.
    if (state == TState::sEmpty && syncMode != smExpress) {
        FValidRule = rEmpty;
        return;
    }
    // lsDouble and lsUnSave are let in again because their cause can disappear. If entries 0 and 1
    // share a file, entry 1 becomes lsDouble; once entry 0 is removed, the next validation finds
    // no earlier match and entry 1 returns to lsOk. Load errors and database results keep their
    // state.
    if (FLoadState != lsDouble && FLoadState != lsUnSave && FLoadState != lsOk)
        return;
    const QString fileName = WorkFileName();
    // Only the entries before this one count, so that of two entries of one file the first stays.
    for (const PSyncItem &other : list) {
        if (other.get() == this)
            break;
        if (other && other->WorkFileName() == fileName) {
            FLoadState = lsDouble;
            return;
        }
    }
    if (const TMeasFile *open = list.Context.OpenMeas;
        open && open->MeasFile().GetFileState() == fsChanged && open->MeasFile().WorkFileName() == fileName) {
        FLoadState = lsUnSave;
        return;
    }
    FLoadState = lsOk;
    const TRule *rule = FileRule();
    if (!rule)
        return;
    // The standard is compared first, since measuring kinds are compared only within one standard.
    // For a standard listed in LimitsFollowMeasKind, a file of kind 1 at a point of kind 2 gives
    // rLimit. At a point without a kind (-1) it gives rEmpty, or rOK in express mode.
    if (rule->Richtlinie() != standard)
        FValidRule = rRule;
    else if (rule->MeasKind() == messart)
        FValidRule = rOK;
    else if (LimitsFollowMeasKind(standard))
        FValidRule = messart >= 0 ? rLimit : syncMode == smExpress ? rOK : rEmpty;
    else
        FValidRule = rOK;

    IInfoFile &file = *SyncFile();
    switch (file.FileInfo().SyncInfo.SyncMode) {
    case smNone:
        FSyncState = TSyncState::ssNone;
        break;
    case smDataBase:
        if (list.OnFindPass) {
            const int pass = list.OnFindPass(file);
            // Zero is tested before the comparison with durchgang, so a file whose pass is gone
            // counts as deleted even when durchgang is 0. With durchgang 7, pass 7 is current,
            // while pass 5 and the error value -1 both give ssError.
            FSyncState = pass == 0           ? TSyncState::ssDelete
                         : pass == durchgang ? TSyncState::ssCurrent
                                             : TSyncState::ssError;
        } else {
            // Without a lookup function the pass cannot be confirmed, so the file is treated as
            // belonging elsewhere.
            FSyncState = TSyncState::ssError;
        }
        break;
    case smExpress:
        // An item already synchronised keeps ssDone, so validating again does not turn it back
        // into a current one.
        if (durchgang == 0 && FSyncState != TSyncState::ssDone)
            FSyncState = TSyncState::ssCurrent;
        break;
    case smUnSync:
        FSyncState = TSyncState::ssDelete;
        break;
    }
}

void TSyncItem::Synchronisierung(const PRule &rule, TSyncMode syncMode, bool move, int id,
                                 const TSyncContext &context)
{
    // Reset before the readiness check, so that after each call the flag tells whether this call
    // re-evaluated the document, even if nothing was written.
    FCalculated = false;
    if (!ReadyToSync(syncMode))
        return;
    ISyncFile &file = *SyncFile();
    // Set before either branch writes, so that the saved file carries the new mode and id;
    // SyncRule also hands this information on to the document.
    file.SetSyncInfo(syncMode, id);
    if (!rule) {
        file.Synchronisierung(true);
        FSyncState = TSyncState::ssDone;
    } else {
        SyncRule(rule, file.FileInfo().SyncInfo);
    }
    if (move && !FMeasIsSync) {
        if (const TMeasOptions *options = context.MeasOptions())
            MoveToObjectFolder(*options);
    }
    // The main window's document is a separate object with its own sync information, so
    // withdrawing the series' file would not reach it by itself. Both are matched by work file
    // path.
    if (syncMode == smUnSync && context.OpenMeas &&
        context.OpenMeas->MeasFile().WorkFileName() == WorkFileName())
        context.OpenMeas->MeasFile().SetSyncInfo(smUnSync, 0);
}

// Chooses between two ways. If the standard is the same and the properties that affect the result
// are equal, or the series sets no measuring kind, the properties are copied and only the sync
// file is written. Otherwise the whole document is evaluated against the series' rule, and its
// rating and result are copied back into the sync file's rule.
void TSyncItem::SyncRule(const PRule &rule, const TSyncInfo &syncInfo)
{
    ISyncFile &file = *SyncFile();
    TRule &fileRule = *file.GetRule();
    const bool sameStandard = fileRule.Richtlinie() == rule->Richtlinie();
    if (sameStandard && (rule->EqualPropRes(fileRule.Prop) || rule->MeasKind() < 0)) {
        // This changes the caller's rule object: a series rule without a measuring kind takes over
        // that of the file. It precedes the copy of Prop so that the file is given the completed
        // rule.
        if (rule->MeasKind() < 0)
            rule->SetMeasKind(fileRule.MeasKind());
        fileRule.Prop = rule->Prop;
        file.Synchronisierung(false);
        FSyncState = TSyncState::ssDone;
        return;
    }
    TMeasFile &document = MeasDocument();
    // On failure the method leaves before touching the sync file's rule; FSyncState keeps its
    // value and FCalculated stays false.
    if (!document.Synchronisierung(*rule, syncInfo))
        return;
    const PRule &documentRule = document.MeasFile().GetRule();
    if (sameStandard) {
        // The file's box slots stay its own: the series' rule has none of them.
        fileRule.Prop = rule->Prop;
    } else {
        file.SetRule(documentRule);
    }
    // Fetched again instead of reusing fileRule, because SetRule above may have put another rule
    // object in its place.
    TRule &newRule = *file.GetRule();
    newRule.Valid = documentRule->Valid;
    newRule.Res = documentRule->Res;
    FCalculated = true;
    FSyncState = TSyncState::ssDone;
}

// Looks at the load state and the missing pairing only. A limit or rule conflict does not hold
// back the writing here, so a caller that wants to stop on one has to check State first.
bool TSyncItem::ReadyToSync(TSyncMode syncMode) const
{
    return FLoadState == lsOk && (FValidRule != rEmpty || syncMode == smExpress);
}

// Uses the same readiness check and path calculation as the move itself, so a caller can look for
// clashes before any file is touched. The object name is passed in because the file's rule does
// not have the series' name yet.
QString TSyncItem::MoveTarget(const QString &object, TSyncMode syncMode, const TMeasOptions &options) const
{
    if (!ReadyToSync(syncMode) || FMeasIsSync)
        return QString();
    return ObjectFolderPath(object, options);
}

// The name is taken by value because MakeValidFileName adjusts it in place; a false result means
// no usable name and so no move.
QString TSyncItem::ObjectFolderPath(QString object, const TMeasOptions &options) const
{
    const ISyncFile *file = SyncFile();
    const TRule *rule = file ? file->GetRule().get() : nullptr;
    if (!rule || !MakeValidFileName(object))
        return QString();
    const TSenItem &slot = rule->Sen[0];
    const QString current = file->WorkFileName();
    // The naming rule gives the extension of new files; a moved file keeps the one of its format.
    const QFileInfo named(MeasFilePath(slot.Info.BlockNr, slot.Ergebnis, object, options));
    // Folder and base name come from the naming rule, the extension from the present file. If the
    // rule gives "/m/Obj/B1.new" and the file is "/m/in/a.old", the target is "/m/Obj/B1.old".
    const QString target = named.path() + QLatin1Char('/') + named.completeBaseName() + QLatin1Char('.') +
                           QFileInfo(current).suffix();
    return target == current ? QString() : target;
}

void TSyncItem::MoveToObjectFolder(const TMeasOptions &options)
{
    ISyncFile &file = *SyncFile();
    const TRule *rule = file.GetRule().get();
    if (!rule)
        return;
    const QString current = file.WorkFileName();
    const QString target = ObjectFolderPath(rule->Prop.Bas.Objekt.ToString(), options);
    if (target.isEmpty())
        return;
    file.ForceFileDir(target);
    MoveFileNoReplace(current, target);
    // The stored paths change only after the move, so an exception from it leaves the old path in
    // place. Sync file and document each hold their own file information, hence the second
    // assignment below.
    file.FileInfo().FileName = target;
    if (FMeasFile)
        FMeasFile->MeasFile().FileInfo().FileName = target;
    const QString lastFolder = QFileInfo(FLastFile).path();
    // rmdir removes a folder only when it is empty, so one that still holds other files stays, and
    // the result needs no check. The test before it keeps folders outside the measurement folder
    // untouched.
    if (InMeasurementFolder(lastFolder, options.SensPath))
        QDir().rmdir(lastFolder);
}

void TSyncItem::Ignore()
{
    if (!IsIgnorableState(State()))
        return;
    // State ranks the validation conflict above the sync state, so the conflict is taken first. A
    // file with both a rule conflict and a wrong pass needs two steps, but after the first its
    // state is sIgnore, which the check above no longer accepts.
    if (FValidRule != rOK && !FIgnore)
        FIgnore = true;
    else if (FSyncState != TSyncState::ssNone && !FOmit)
        FOmit = true;
}

void TSyncItem::Reset()
{
    FOmit = false;
    FIgnore = false;
}

void TSyncItem::AddMeasure(int row)
{
    TRule *rule = FileRule();
    if (!rule)
        return;
    // Rows count from 1 and slots from 0: row 3 writes Sen[2]. Row 1 should be set before the
    // others, since they copy the whole first slot including its present mark.
    if (row == 1)
        rule->Sen[0].Info.Present = true;
    else if (row >= 2 && row <= int(rule->Sen.size()))
        rule->Sen[size_t(row - 1)] = rule->Sen[0];
}

// ---- States --------------------------------------------------------------------------------------------

TState TSyncItem::StateOf(const TSyncItem *item)
{
    return item ? item->State() : TState::sNone;
}

// Goes through three stages and returns at the first that has something to report. An item that is
// not lsOk shows its load state alone, and an ignored conflict shows sIgnLim or sIgnore even if
// the file belongs to another pass.
TState TSyncItem::State() const
{
    switch (FLoadState) {
    case lsNone:
        return TState::sNone;
    case lsNoFile:
        return TState::sNoSync;
    case lsDone:
        return TState::sDone;
    case lsSync:
        return TState::sSync;
    case lsError:
        return TState::sLoad;
    case lsDouble:
        return TState::sDouble;
    case lsUnSave:
        return TState::sUnsave;
    case lsOk:
        break;
    }
    switch (FValidRule) {
    case rEmpty:
        return TState::sEmpty;
    case rLimit:
        return FIgnore ? TState::sIgnLim : TState::sLimit;
    case rRule:
        return FIgnore ? TState::sIgnore : TState::sRule;
    case rOK:
        break;
    }
    switch (FSyncState) {
    case TSyncState::ssNone:
        return TState::sOk;
    case TSyncState::ssDone:
        return TState::sDone;
    case TSyncState::ssCurrent:
        return TState::sSync;
    case TSyncState::ssDelete:
        return TState::sDelete;
    case TSyncState::ssError:
        break;
    }
    return FOmit ? TState::sOmitErr : TState::sError;
}

// Here the series' options waive a conflict for the whole series, in contrast to Ignore, which
// marks a single item. A wrong pass (sError) has no such option.
bool TSyncItem::CanIgnoreState(TState state, const TROptions &options)
{
    return (state == TState::sLimit && options.contains(roNoLimitError)) ||
           (state == TState::sRule && options.contains(roNoRuleError));
}

bool TSyncItem::IsErrorState(TState state, const TROptions &options)
{
    return IsErrorStateValue(state) && !CanIgnoreState(state, options);
}

QString TSyncItem::GetSyncHint(TState state)
{
    switch (state) {
    case TState::sNone:
        return {};
    case TState::sNoSync:
        return tr("Manuelle Bewertung");
    case TState::sDone:
    case TState::sSync:
        return tr("Fertig abgeglichen");
    case TState::sOk:
        return tr("Bereit für Abgleich");
    case TState::sDelete:
        return tr("Der bereits zugeordnete Durchgang wurde gelöscht");
    case TState::sEmpty:
        return tr("Messung keiner Messbedingung zugeordnet");
    case TState::sIgnLim:
        return tr("Grenzwert-Konflikt ignorieren");
    case TState::sIgnore:
        return tr("Richtlinien-Konflikt ignorieren");
    case TState::sOmitErr:
        return tr("Die dazugehörigen Datensätze werden gelöscht");
    case TState::sLimit:
        return tr("Grenzwert verträgt sich nicht mit der Vorgabe");
    case TState::sRule:
        return tr("Richtlinie verträgt sich nicht mit der Vorgabe");
    case TState::sError:
        return tr("Die Messung gehört zu einem anderen Durchgang");
    case TState::sUnsave:
        return tr("Datei wurde nicht gespeichert");
    case TState::sLoad:
        return tr("Fehler beim Laden aufgetreten");
    case TState::sDouble:
        return tr("Messung wurde mehfach eingefügt");
    }
    return {};
}

// All parts must match, and the mode must be smDataBase: a file since withdrawn from the database
// fails even if its old key is still there.
bool TSyncItem::CheckFileSign(const TQzfSign &sign, IInfoFile &file)
{
    const TSyncInfo &info = file.FileInfo().SyncInfo;
    const TRule *rule = file.GetRule().get();
    return info.DataSet == sign.SyncInfo && info.SyncMode == smDataBase && rule &&
           rule->Sen[0].Info.BlockNr == sign.BlockNr && rule->Sen[0].Ergebnis.ID.Messung == sign.MessNr;
}

// ---- Properties ----------------------------------------------------------------------------------------

TSenItem *TSyncItem::Slot(int row) const
{
    // The row is checked before the rule, so a wrong row raises the error even for an item without
    // a rule, where a valid row gives nullptr.
    if (row < 1 || row > 5)
        throw ERangeError();
    TRule *rule = FileRule();
    return rule ? &rule->Sen[size_t(row - 1)] : nullptr;
}

QString TSyncItem::PathName() const
{
    const QString fileName = WorkFileName();
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).path();
}

TRichtlinie TSyncItem::Richtlinie() const
{
    const TRule *rule = FileRule();
    return rule ? rule->Richtlinie() : richtNil;
}

// The new rule starts with its defaults, so values such as stiffness, preload or identities have
// to be set after the standard.
void TSyncItem::SetRichtlinie(TRichtlinie value)
{
    if (ISyncFile *file = SyncFile())
        file->NewRule(value);
}

QString TSyncItem::Ergebnis() const
{
    switch (Valid()) {
    case fBad:
        return tr("Nein");
    case fGood:
        return tr("Ja");
    default:
        return QStringLiteral("--");
    }
}

QString TSyncItem::Details() const
{
    // Both identities go in with one arg call, so a percent sign in the first text cannot be taken
    // for the place of the second.
    return tr("Block: %1,  Box: %2,  Sensor: %3  (1.Messung)")
        .arg(BlockNum())
        .arg(IdToStr(BoxID(), true), IdToStr(SensorID(), true));
}

TValid TSyncItem::Valid() const
{
    const TRule *rule = FileRule();
    return rule ? rule->Valid : FValid;
}

void TSyncItem::SetValid(TValid value)
{
    // Kept in the item as well as in the rule, so that Valid still has a rating to return if the
    // file has no rule.
    FValid = value;
    if (TRule *rule = FileRule())
        rule->Valid = value;
}

TRows &TSyncItem::Rows()
{
    return MeasDocument().Rows();
}

TId TSyncItem::BoxID() const
{
    const TSenItem *slot = Slot(1);
    return slot ? slot->Info.Version.BoxID : TId();
}

void TSyncItem::SetBoxID(const TId &value)
{
    if (TSenItem *slot = Slot(1))
        slot->Info.Version.BoxID = value;
}

TId TSyncItem::SensorID() const
{
    const TSenItem *slot = Slot(1);
    return slot ? slot->Ergebnis.Sensor : TId();
}

void TSyncItem::SetSensorID(const TId &value)
{
    if (TSenItem *slot = Slot(1))
        slot->Ergebnis.Sensor = value;
}

void TSyncItem::SetSensorRevis(std::uint8_t value)
{
    if (TSenItem *slot = Slot(1))
        slot->Ergebnis.Sensor.Revis = value;
}

QString TSyncItem::BoxVersion() const
{
    const TSenItem *slot = Slot(1);
    return slot ? SoftVersionToStr(slot->Info.Version) : QString();
}

void TSyncItem::SetBoxVersion(const QString &value)
{
    if (TSenItem *slot = Slot(1))
        StrToSoftVersion(value, slot->Info.Version);
}

QVariant TSyncItem::CalDate() const
{
    const TSenItem *slot = Slot(1);
    QDate date;
    if (!slot || !DatumToDate(slot->Ergebnis.CalDate, date))
        return {};
    return date;
}

void TSyncItem::SetCalDate(const QVariant &value)
{
    TSenItem *slot = Slot(1);
    if (!slot)
        return;
    if (value.isNull())
        slot->Ergebnis.CalDate = TDatum();
    else
        DateToDatum(value.toDate(), slot->Ergebnis.CalDate);
}

// The slot holds a raw number that becomes a stiffness only together with the standard. Reader and
// writer therefore both pass Richtlinie, and preload works the same way.
double TSyncItem::Stiffness() const
{
    const TSenItem *slot = Slot(1);
    return slot ? RawToStiffness(slot->Ergebnis.Stiffness, Richtlinie()) : 0.0;
}

void TSyncItem::SetStiffness(double value)
{
    if (TSenItem *slot = Slot(1))
        slot->Ergebnis.Stiffness = StiffnessToRaw(Richtlinie(), value);
}

double TSyncItem::Preload() const
{
    const TSenItem *slot = Slot(1);
    return slot ? RawToForce(slot->Ergebnis.Offset, Richtlinie()) : 0.0;
}

void TSyncItem::SetPreload(double value)
{
    if (TSenItem *slot = Slot(1))
        slot->Ergebnis.Offset = ForceToRaw(Richtlinie(), value);
}

int TSyncItem::AutoSequence() const
{
    const TSenItem *slot = Slot(1);
    return slot ? int(slot->Ergebnis.Auto) : 0;
}

void TSyncItem::SetAutoSequence(int value)
{
    // Narrowed before the slot is looked up, so a value outside one byte, such as 256, raises the
    // error even when there is no rule to write to. SetMessNum and SetInstNum keep the same order.
    const auto autoValue = TAuto(CheckedNarrow<std::uint8_t>(value));
    if (TSenItem *slot = Slot(1))
        slot->Ergebnis.Auto = autoValue;
}

double TSyncItem::MeasTime(int row) const
{
    const TSenItem *slot = Slot(row);
    QDateTime time;
    if (!slot || !ZeitToDateTime(slot->Ergebnis.Zeitpunkt, time))
        return 0.0;
    return DateTimeToDays(time);
}

void TSyncItem::SetMeasTime(int row, double value)
{
    if (TSenItem *slot = Slot(row))
        DateTimeToZeit(DaysToDateTime(value), slot->Ergebnis.Zeitpunkt);
}

int TSyncItem::BlockNum() const
{
    const TSenItem *slot = Slot(1);
    return slot ? slot->Info.BlockNr : 0;
}

void TSyncItem::SetBlockNum(int value)
{
    if (TSenItem *slot = Slot(1))
        slot->Info.BlockNr = value;
}

int TSyncItem::MessNum() const
{
    const TSenItem *slot = Slot(1);
    return slot ? slot->Ergebnis.ID.Messung : 0;
}

void TSyncItem::SetMessNum(int value)
{
    const auto number = CheckedNarrow<std::uint8_t>(value);
    if (TSenItem *slot = Slot(1))
        slot->Ergebnis.ID.Messung = number;
}

int TSyncItem::InstNum() const
{
    const TSenItem *slot = Slot(1);
    return slot ? slot->Info.Instance : 0;
}

void TSyncItem::SetInstNum(int value)
{
    const auto number = CheckedNarrow<std::uint8_t>(value);
    if (TSenItem *slot = Slot(1))
        slot->Info.Instance = number;
}

QString TSyncItem::ScanCode() const
{
    // Refreshes the kept code although the method is const, which is why the member is mutable. If
    // the item later loses its rule, the code read last is still returned.
    if (const TRule *rule = FileRule())
        FScanCode = rule->PropX.ScanCode;
    return FScanCode;
}

void TSyncItem::SetScanCode(const QString &value)
{
    FScanCode = value;
    if (TRule *rule = FileRule())
        rule->PropX.ScanCode = value;
}
