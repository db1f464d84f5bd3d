/*
 * Keeps lists of file names and offers them through menus and navigation actions. Changes to a
 * history stand between BeginUpdate and EndUpdate, and the outermost EndUpdate calls ListUpdate,
 * where TActnFileHist matches its actions to the list and has each registered menu updated. A
 * history runs from the oldest entry to the newest, and an action shares the index of its entry.
 * TDirList holds the sorted files of one folder and the index of the current one, which four
 * actions move once OnSelect agrees.
 */
#include "app/main/FileList.h"

#include "foundation/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

TFileList::TFileList() = default;

TFileList::~TFileList() = default;

void TFileList::BeginUpdate()
{
    ++FUpdLevel;
}

// Brackets nest, and only the outermost one notifies. When Enter overfills a history, its call of
// Delete raises the level from 1 to 2 and back, and ListUpdate runs once, when Enter itself
// returns to 0.
void TFileList::EndUpdate()
{
    --FUpdLevel;
    if (FUpdLevel < 1)
        ListUpdate();
}

void TFileList::Clear()
{
    BeginUpdate();
    FList.clear();
    EndUpdate();
}

int TFileList::IndexOf(const QString &fileName) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (FList.at(i).compare(fileName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFileHistory::TFileHistory(const QString &regPath, int max) : FRegPath(regPath), FMax(max)
{}

TFileHistory::~TFileHistory() = default;

// Adds the stored names to what the list already holds. They are stored oldest first and Enter
// appends, so the order survives; a value that is missing or not a string is skipped.
void TFileHistory::Load()
{
    if (FRegPath.isEmpty())
        return;
    TRegistry reg(KEY_READ);
    if (!reg.OpenKey(FRegPath, false))
        return;
    BeginUpdate();
    const int count = std::min(reg.GetInteger(QStringLiteral("FileCount"), 0), FMax);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("LastFile%1").arg(i);
        if (reg.ValueExists(name, REG_SZ))
            Enter(reg.GetString(name, QString()));
    }
    EndUpdate();
}

void TFileHistory::Save() const
{
    if (FRegPath.isEmpty())
        return;
    TRegistry reg;
    if (!reg.OpenKey(FRegPath, true))
        return;
    // After a history shrinks from five entries to three, LastFile3 and LastFile4 remain in the
    // registry; the count of 3 keeps Load from reading them.
    reg.WriteInteger(QStringLiteral("FileCount"), FList.size());
    for (int i = 0; i < FList.size(); ++i)
        reg.WriteString(QStringLiteral("LastFile%1").arg(i), FList.at(i));
}

// Makes fileName the newest entry. With a maximum of 3, entering B into A, B, C gives A, C, B,
// while entering D gives B, C, D. A name that is already the newest returns early, without a
// notification.
void TFileHistory::Enter(const QString &fileName)
{
    const int index = IndexOf(fileName);
    if (index >= 0 && index == FList.size() - 1)
        return;
    BeginUpdate();
    if (index >= 0)
        FList.removeAt(index);
    FList.append(fileName);
    if (FList.size() > FMax)
        Delete();
    EndUpdate();
}

void TFileHistory::Remove(const QString &fileName)
{
    const int index = IndexOf(fileName);
    if (index < 0)
        return;
    BeginUpdate();
    FList.removeAt(index);
    EndUpdate();
}

// The new name becomes the newest entry, wherever the old one stood; an unknown old name changes
// nothing. newName is looked up only after the removal, since that shifts the indices.
void TFileHistory::Rename(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    const int index = IndexOf(oldName);
    if (index < 0)
        return;
    BeginUpdate();
    FList.removeAt(index);
    // A file saved over another one of the history must not stand in it twice.
    const int present = IndexOf(newName);
    if (present >= 0)
        FList.removeAt(present);
    FList.append(newName);
    EndUpdate();
}

void TFileHistory::Delete()
{
    if (FList.isEmpty())
        return;
    BeginUpdate();
    FList.removeFirst();
    EndUpdate();
}

void TFileHistory::Clear()
{
    BeginUpdate();
    for (int i = FList.size(); i > 0; --i)
        Delete();
    EndUpdate();
}

void TFileHistory::SetMax(int value)
{
    if (value < FList.size()) {
        BeginUpdate();
        while (FList.size() > value)
            Delete();
        EndUpdate();
    }
    FMax = value;
}

QString TFileHistory::Last() const
{
    return FList.isEmpty() ? QString() : FList.last();
}

TActnRangeUpdate::TActnRangeUpdate(QMenu *menu, QAction *anchor) : FMenu(menu), FAnchor(anchor)
{}

// Rebuilds the block of actions right after the anchor, newest on top. When the anchor is a
// separator, a second one closes the block: Open, separator, Exit with the actions A and B becomes
// Open, separator, B, A, separator, Exit, and an empty list brings the first state back.
void TActnRangeUpdate::UpdateItems(const QList<QAction *> &actions)
{
    if (!FMenu || !FAnchor)
        return;
    for (QAction *action : actions)
        FMenu->removeAction(action);
    const QList<QAction *> items = FMenu->actions();
    // An anchor that is not in the menu gives -1 + 1 = 0, which puts the block at the top.
    const int start = items.indexOf(FAnchor) + 1;
    QAction *before = start < items.size() ? items.at(start) : nullptr;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        FMenu->insertAction(before, *it);
    if (!FAnchor->isSeparator())
        return;
    if (!actions.isEmpty()) {
        if (!before || !before->isSeparator())
            FMenu->insertSeparator(before);
    } else if (before && before->isSeparator()) {
        // Two separators would follow each other once the block is gone.
        FMenu->removeAction(before);
        // Separators made by insertSeparator belong to the menu and are deleted; one with another
        // parent is only taken out.
        if (before->parent() == FMenu)
            delete before;
    }
}

TActnStripUpdate::TActnStripUpdate(QMenu *strip) : TActnRangeUpdate(strip, nullptr)
{}

// A strip has no anchor, for which the base version would do nothing; the block goes before the
// first remaining entry, or to the end of an empty strip.
void TActnStripUpdate::UpdateItems(const QList<QAction *> &actions)
{
    if (!FMenu)
        return;
    for (QAction *action : actions)
        FMenu->removeAction(action);
    const QList<QAction *> rest = FMenu->actions();
    QAction *before = rest.isEmpty() ? nullptr : rest.first();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        FMenu->insertAction(before, *it);
}

TActnFileHist::TActnFileHist(const QString &regPath, const QIcon &icon, int max, QObject *actionOwner)
    : TFileHistory(regPath, max), FActionOwner(actionOwner), FIcon(icon)
{}

TActnFileHist::~TActnFileHist()
{
    RemoveActions();
}

void TActnFileHist::RemoveActions()
{
    while (!FActionList.isEmpty())
        delete FActionList.takeLast();
    // The updaters now see an empty list and drop the separators that closed their blocks, so this
    // must come before FUpdateList is cleared.
    UpdateClients();
    FUpdateList.clear();
}

// Only registers the menu; the actions appear in it with the next UpdateClients.
void TActnFileHist::AddRange(QMenu *menu, QAction *anchor)
{
    FUpdateList.push_back(std::make_unique<TActnRangeUpdate>(menu, anchor));
}

void TActnFileHist::AddStrip(QMenu *strip)
{
    FUpdateList.push_back(std::make_unique<TActnStripUpdate>(strip));
}

void TActnFileHist::UpdateClients()
{
    for (const auto &update : FUpdateList)
        update->UpdateItems(FActionList);
}

// Grows and shrinks the actions at the end only, so existing ones are reused and the number in an
// object name stays equal to the action's index.
void TActnFileHist::ListUpdate()
{
    while (FActionList.size() < FList.size()) {
        auto *action = new QAction(FIcon, QString(), FActionOwner);
        action->setObjectName(QStringLiteral("HistFileAction_%1").arg(FActionList.size()));
        connect(action, &QAction::triggered, this, [this, action] { ActionExecute(action); });
        FActionList.append(action);
    }
    // A QAction leaves its menus when it is deleted, so UpdateClients needs to move only those
    // that remain.
    while (FActionList.size() > FList.size())
        delete FActionList.takeLast();
    const int count = FList.size();
    for (int i = 0; i < count; ++i) {
        FActionList.at(i)->setToolTip(FList.at(i));
        FActionList.at(i)->setStatusTip(FList.at(i));
        // Numbers count from the newest: of three entries, index 2 gets "&1" and index 0 gets
        // "&3".
        FActionList.at(i)->setText(QStringLiteral("&%1 - %2").arg(count - i).arg(FList.at(i)));
    }
    UpdateClients();
}

void TActnFileHist::ActionExecute(QAction *action)
{
    const int index = FActionList.indexOf(action);
    if (!OnSelect || index < 0)
        return;
    const QString name = FList.at(index);
    // Should OnSelect enter files itself, its brackets nest in this one and the menus are rebuilt
    // once, at the end.
    BeginUpdate();
    // A file that fails to open leaves the history; one that opens becomes the newest.
    FList.removeAt(index);
    try {
        if (OnSelect(name, this))
            FList.append(name);
    } catch (...) {
        // Without this the level would stay raised and the menus would never be updated again. The
        // file stays out of the history.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TDirList::TDirList(const QString &filter, QAction *prev, QAction *next, QAction *first, QAction *last)
    : FFilter(filter), FPrev(prev), FNext(next), FFirst(first), FLast(last)
{
    for (QAction *action : {prev, next, first, last})
        connect(action, &QAction::triggered, this, [this, action] { ActionExecute(action); });
    UpdateActions();
}

// A filter ".txt" reads "*.txt". Insert does the sorting, so the order does not depend on QDir.
void TDirList::Read()
{
    FList.clear();
    const QDir dir(FPath);
    // Hidden files are not listed; QDir leaves them out unless asked.
    for (const QString &name : dir.entryList({QLatin1Char('*') + FFilter}, QDir::Files))
        Insert(name);
}

// Keeps the list sorted without regard to case, which IndexOf ignores too. A name already present
// is not added again; its index is returned.
int TDirList::Insert(const QString &name)
{
    const auto less = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    const auto it = std::lower_bound(FList.begin(), FList.end(), name, less);
    const int index = int(it - FList.begin());
    if (it == FList.end() || it->compare(name, Qt::CaseInsensitive) != 0)
        FList.insert(index, name);
    return index;
}

void TDirList::Update(const QString &fileName, bool refresh)
{
    const QFileInfo info(fileName);
    QString folder = info.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    BeginUpdate();
    if (refresh || folder != FPath) {
        FPath = folder;
        Read();
        // After a fresh read, a name that is not found was not listed in the folder, so it must
        // not be inserted below. Without a read it counts as a new file and is added.
        refresh = true;
    }
    const QString suffix = info.suffix();
    // "a.txt" gives ".txt", "a." gives "." and "a" gives an empty string.
    const QString ext = suffix.isEmpty() && !info.fileName().endsWith(QLatin1Char('.'))
                            ? QString()
                            : QLatin1Char('.') + suffix;
    if (FFilter != QLatin1String(".*") && !MatchFilter(ext)) {
        FIndex = -1;
    } else {
        const int index = IndexOf(info.fileName());
        if (index >= 0)
            FIndex = index;
        else if (!refresh)
            FIndex = Insert(info.fileName());
    }
    UpdateActions();
    EndUpdate();
}

// An FIndex of -1, set for a file outside the filter, disables all four actions. At index 0 of
// three files only next and last are enabled.
void TDirList::UpdateActions()
{
    const int count = FList.size();
    const bool back = count > 0 && FIndex > 0;
    const bool forward = count > 0 && FIndex >= 0 && FIndex < count - 1;
    FPrev->setEnabled(back);
    FFirst->setEnabled(back);
    FNext->setEnabled(forward);
    FLast->setEnabled(forward);
}

// Compares character by character and case-sensitively; "?" stands for one character and "*"
// accepts the rest. ".do?" takes ".doc" but not ".docx", which is longer than the filter.
bool TDirList::MatchFilter(const QString &ext) const
{
    if (ext == FFilter)
        return true;
    for (int i = 0; i < ext.size(); ++i) {
        if (FFilter.size() <= i)
            return false;
        if (ext.at(i) != FFilter.at(i)) {
            if (FFilter.at(i) == QLatin1Char('*'))
                return true;
            if (FFilter.at(i) != QLatin1Char('?'))
                return false;
        }
    }
    return true;
}

void TDirList::ActionExecute(QAction *action)
{
    if (!OnSelect)
        return;
    const int count = FList.size();
    int target = FIndex;
    if (action == FPrev)
        target = FIndex - 1;
    else if (action == FNext)
        target = FIndex + 1;
    else if (action == FFirst)
        target = 0;
    else if (action == FLast)
        target = count - 1;
    if (target == FIndex || target < 0 || target >= count)
        return;
    const QString fileName = FPath + FList.at(target);
    // The index moves only once OnSelect has accepted the file. On a refusal the folder is read
    // again, which drops a file that has since been deleted.
    if (OnSelect(fileName, this)) {
        FIndex = target;
        UpdateActions();
    } else {
        Update(fileName, true);
    }
}
