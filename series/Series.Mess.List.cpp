// TSyncList and TSyncComparer of unit Series.Mess.

#include "series/Series.Mess.h"

#include "foundation/startup/Files.Format.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "series/Series.OwnerList.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Series.Mess", text);
}

// The measurement files of a folder in name order: every extension that begins with ".qzd", whatever its
// letter case, so that both formats and files written on other systems are found.
QStringList MeasurementFilesOf(const QString &folder)
{
    // QDir matches name filters without regard to case unless QDir::CaseSensitive is given, so
    // adding that flag would lose files such as "A.QZD". Hidden files are left out unless asked
    // for.
    const QString mask = QStringLiteral("*.%1*").arg(QLatin1String(FileFormatDef(ftQzd).Ext));
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList files;
    for (const QFileInfo &entry : entries)
        files << entry.filePath();
    return files;
}

// The block and box instance a measurement belongs to: those of its first box slot.
struct TBlockKey
{
    std::int32_t BlockNr = 0;
    int Instance = 0;
    friend bool operator==(const TBlockKey &, const TBlockKey &) = default;
};

TBlockKey BlockKeyOf(const TSyncItem &item)
{
    return {item.BlockNum(), item.InstNum()};
}

// Must read the same slot as the overload for items, or the keys could not be compared. A file
// without a rule gets the key 0/0.
TBlockKey BlockKeyOf(const IFile &file)
{
    const TRule *rule = file.GetRule().get();
    if (!rule)
        return {};
    return {rule->Sen[0].Info.BlockNr, rule->Sen[0].Info.Instance};
}

} // namespace

// Orders by block number, then by measurement number, with empty rows in front: block 1 with
// measurement 9 comes before block 2 with measurement 1.
int TSyncComparer::Compare(const PSyncItem &left, const PSyncItem &right) const
{
    // Also catches two empty rows. Without it each would count as less than the other, and the
    // sort needs a consistent order.
    if (left == right)
        return 0;
    if (!left)
        return -1;
    if (!right)
        return 1;
    if (left->BlockNum() != right->BlockNum())
        return left->BlockNum() < right->BlockNum() ? -1 : 1;
    if (left->MessNum() != right->MessNum())
        return left->MessNum() < right->MessNum() ? -1 : 1;
    return 0;
}

void TSyncList::Insert(int index, PSyncItem item)
{
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw ERangeError();
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TSyncList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw ERangeError();
    // Every later item moves up one row, which also changes the point it is paired with by row.
    FItems.erase(FItems.begin() + index);
}

// Returns either an item loaded as lsOk or null. In the null case the name is noted in FBadFiles,
// which Finish reports, so callers just skip the file.
PSyncItem TSyncList::LoadItem(const QString &fileName)
{
    PSyncItem item;
    try {
        item = TSyncItem::CreateAndLoad(fileName);
    } catch (const std::exception &) {
    }
    // A file that cannot be read is no measurement of the series, whatever the reason: it is reported.
    if (item && item->LoadState() == TSyncItem::lsOk)
        return item;
    TSyncItem::Remove(item);
    FBadFiles << fileName;
    return nullptr;
}

// Takes every readable file given, with no filter by block or instance. The order of the names
// matters only between items that compare equal.
void TSyncList::LoadFiles(const QStringList &files)
{
    Close();
    FBadFiles.clear();
    for (const QString &fileName : files)
        if (PSyncItem item = LoadItem(fileName))
            Add(std::move(item));
    Finish();
}

void TSyncList::Load(const IFile &master)
{
    Close();
    FBadFiles.clear();
    // The master supplies only the folder and the key; its own measurement enters the list by
    // being read from the folder like the others.
    const TBlockKey key = BlockKeyOf(master);
    for (const QString &fileName : MeasurementFilesOf(QFileInfo(master.WorkFileName()).path())) {
        PSyncItem item = LoadItem(fileName);
        if (!item)
            continue;
        if (BlockKeyOf(*item) == key)
            Add(std::move(item));
        else
            TSyncItem::Remove(item);
    }
    Finish();
}

// Works folder by folder in two passes: the first collects the keys of the picked files, the
// second keeps every measurement in the folder with one of them. Picking files of blocks 3 and 5
// in one folder loads all its measurements of these blocks and instances, while another folder is
// filtered by its own picks alone.
void TSyncList::Load(const QStringList &files)
{
    Close();
    FBadFiles.clear();
    QStringList folders;
    for (const QString &fileName : files) {
        const QString folder = QFileInfo(fileName).path();
        // Each folder is listed once, however many files were picked in it; otherwise its
        // measurements would be loaded repeatedly.
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : folders) {
        // The picked files stand for their block and box instance; they are read again with the folder.
        std::vector<TBlockKey> keys;
        for (const QString &fileName : files) {
            if (QFileInfo(fileName).path() != folder)
                continue;
            PSyncItem representative = LoadItem(fileName);
            if (!representative)
                continue;
            const TBlockKey key = BlockKeyOf(*representative);
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
            // Only the key was needed; keeping the item as well would put the measurement into the
            // list twice.
            TSyncItem::Remove(representative);
        }
        // No picked file of this folder could be read, so there is nothing to select by.
        if (keys.empty())
            continue;
        for (const QString &fileName : MeasurementFilesOf(folder)) {
            PSyncItem item = LoadItem(fileName);
            if (!item)
                continue;
            if (std::find(keys.begin(), keys.end(), BlockKeyOf(*item)) != keys.end())
                Add(std::move(item));
            else
                TSyncItem::Remove(item);
        }
    }
    Finish();
}

void TSyncList::Sort()
{
    const TSyncComparer comparer;
    // The stable sort keeps items with the same block and measurement number in the order they
    // were loaded, which is name order within a folder.
    std::stable_sort(FItems.begin(), FItems.end(), [&comparer](const PSyncItem &a, const PSyncItem &b) {
        return comparer.Compare(a, b) < 0;
    });
}

// Last step of each load: sorts the items and reports all unreadable files in one message instead
// of one per file.
void TSyncList::Finish()
{
    Sort();
    if (FBadFiles.isEmpty())
        return;
    // A picked file that cannot be read may be noted twice, once as representative and once with
    // its folder.
    FBadFiles.removeDuplicates();
    TMessageDialog::Warning(tr("Fehlerhafte Datein gefunden:") + QStringLiteral("\r\n\r\n") +
                            FBadFiles.join(QStringLiteral("\r\n")));
    FBadFiles.clear();
}

// Returns the first item that has the name as either its work file or its last file. Without a
// match the item is null and the index is Count(), which is no valid row, so test the item first.
TSyncList::TFound TSyncList::Find(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const PSyncItem &item = FItems[size_t(i)];
        if (item && (item->WorkFileName() == name || item->LastFile() == name))
            return {item, i};
    }
    return {nullptr, Count()};
}

void TSyncList::CheckSyncMode()
{
    if (!OnFindPass)
        return;
    for (const PSyncItem &item : FItems) {
        ISyncFile *file = item ? item->SyncFile() : nullptr;
        // The callback is asked only for files marked smDataBase; an answer of 0 turns the mark
        // back to smUnSync. This changes the mode in the file information and saves nothing here.
        if (file && file->FileInfo().SyncInfo.SyncMode == smDataBase && OnFindPass(*file) == 0)
            file->FileInfo().SyncInfo.SyncMode = smUnSync;
    }
}

// Only checks and moves nothing, so it has to run before the first file is written. It throws at
// the first conflict: if a and b both lead to target t, a is recorded for t, and b then finds a
// there.
void TSyncList::CheckMoveTargets(const QString &object, TSyncMode syncMode, const TSyncContext &context) const
{
    const TMeasOptions *options = context.MeasOptions();
    if (!options)
        return;
    // The item that each target was given to first. One item met twice moves once.
    QHash<QString, const TSyncItem *> givenTo;
    for (const PSyncItem &item : FItems) {
        if (!item)
            continue;
        const QString target = item->MoveTarget(object, syncMode, *options);
        if (target.isEmpty())
            continue;
        const QString source = item->WorkFileName();
        const TSyncItem *first = givenTo.value(target);
        // Without this test an item standing in two rows would be reported as a conflict with
        // itself.
        if (first == item.get())
            continue;
        if (first)
            throw EMorvellant(tr("Abgleich nicht möglich: Die Messungen \"%1\" und \"%2\" erhielten im "
                                 "Objekt-Verzeichnis denselben Namen \"%3\".")
                                  .arg(first->WorkFileName(), source, target));
        if (QFileInfo::exists(target))
            throw EMorvellant(tr("Abgleich nicht möglich: Die Messung \"%1\" kann nicht in das "
                                 "Objekt-Verzeichnis verschoben werden, dort gibt es schon die Datei \"%2\".")
                                  .arg(source, target));
        givenTo.insert(target, item.get());
    }
}

int TSyncList::ActiveCount() const
{
    return ActiveCountOf(FItems);
}

int TSyncList::RowCount() const
{
    int rows = 0;
    for (const PSyncItem &item : FItems)
        if (item && item->SyncFile())
            rows += item->Rows().Count();
    return rows;
}

bool TSyncList::Empty() const
{
    // Asks for items, not for rows: a list of three empty rows is Empty although Count() is 3.
    // With no rows at all, Empty is true and HasEmpty false.
    return std::none_of(FItems.begin(), FItems.end(), [](const PSyncItem &item) { return bool(item); });
}

bool TSyncList::HasEmpty() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const PSyncItem &item) { return !item; });
}

bool TSyncList::HasUnsync() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const PSyncItem &item) {
        ISyncFile *file = item ? item->SyncFile() : nullptr;
        // Every mode other than smDataBase counts as unsynchronised; rows without a file do not
        // count.
        return file && file->FileInfo().SyncInfo.SyncMode != smDataBase;
    });
}

PSyncItem TSyncList::First() const
{
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [](const PSyncItem &item) { return bool(item); });
    // Skips leading empty rows; null means that no row holds an item.
    return found == FItems.end() ? nullptr : *found;
}

void TSyncList::Reset()
{
    for (const PSyncItem &item : FItems)
        if (item)
            item->Reset();
}

void TSyncList::Assign(const TSyncList &list)
{
    if (&list == this)
        return;
    // Copies the pointers, not the measurements: both lists then refer to the same items, and a
    // change to one shows in both. Only the rows are taken over.
    FItems = list.FItems;
}
