#pragma once

#include <QAction>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

// Lists of measurement files bound to actions of the main window: the file history (the files opened
// last, kept per instance in the user hive) and the folder list (the measurement files of the open
// file's folder). Main thread only.

// Opens fileName and answers whether that succeeded; sender is the list that asks.
using TSelectExecute = std::function<bool(const QString &fileName, QObject *sender)>;

// A list of file names whose changes are gathered in updates; comparisons ignore letter case.
class TFileList : public QObject
{
    Q_OBJECT

public:
    TFileList();
    ~TFileList() override;

    void BeginUpdate();
    // Ends an update; the outermost end calls ListUpdate.
    void EndUpdate();

    virtual void Clear();
    int GetCount() const { return FList.size(); }
    QString GetFile(int index) const { return FList.at(index); }
    // -1 when absent.
    int IndexOf(const QString &fileName) const;

    TSelectExecute OnSelect;

protected:
    // Called when an update ends; the actions follow the list here.
    virtual void ListUpdate() {}

    QStringList FList;

private:
    int FUpdLevel = 0;
};

// The files opened last, the oldest first, at most Max of them, kept in the user hive under RegPath
// as "FileCount" and "LastFile0" to "LastFile<n-1>".
class TFileHistory : public TFileList
{
    Q_OBJECT

public:
    // An empty regPath keeps the history in memory only.
    TFileHistory(const QString &regPath, int max);
    ~TFileHistory() override;

    // Enters at most Max stored names, the oldest first; a missing key changes nothing.
    void Load();
    // Writes the count and every name; values of a longer earlier history stay behind "FileCount".
    void Save() const;
    // Makes fileName the newest entry.
    void Enter(const QString &fileName);
    void Remove(const QString &fileName);
    // The entry of oldName becomes newName as the newest entry; a present newName is not kept twice.
    void Rename(const QString &oldName, const QString &newName);
    // Removes the oldest entry.
    virtual void Delete();
    void Clear() override;
    void SetMax(int value);
    int Max() const { return FMax; }
    // The newest entry; empty when there is none.
    QString Last() const;
    const QStringList &Files() const { return FList; }

private:
    QString FRegPath;
    int FMax;
};

// Places the history's actions behind an anchor action in the anchor's menu: the newest file first,
// the block closed by a separator when the anchor is a separator.
class TActnRangeUpdate
{
public:
    TActnRangeUpdate(QMenu *menu, QAction *anchor);
    virtual ~TActnRangeUpdate() = default;
    virtual void UpdateItems(const QList<QAction *> &actions);

protected:
    QPointer<QMenu> FMenu;
    QPointer<QAction> FAnchor;
};

// Places the history's actions into a drop-down menu of their own (the open button's list).
class TActnStripUpdate : public TActnRangeUpdate
{
public:
    explicit TActnStripUpdate(QMenu *strip);
    void UpdateItems(const QList<QAction *> &actions) override;
};

// The file history with one action per entry, captioned "&1 - <newest>" to "&n - <oldest>", placed in
// the menus by its updaters. The actions are children of the given owner.
class TActnFileHist : public TFileHistory
{
    Q_OBJECT

public:
    TActnFileHist(const QString &regPath, const QIcon &icon, int max, QObject *actionOwner);
    ~TActnFileHist() override;

    // Frees every action, lets the updaters drop them, then frees the updaters.
    void RemoveActions();
    void AddRange(QMenu *menu, QAction *anchor);
    void AddStrip(QMenu *strip);
    void UpdateClients();
    // Entry i belongs to action i.
    const QList<QAction *> &Actions() const { return FActionList; }
    // What triggering a history action does: its entry leaves the history, is opened through
    // OnSelect and comes back as the newest when that succeeds. An exception from OnSelect passes on.
    void ActionExecute(QAction *action);

protected:
    void ListUpdate() override;

private:
    QPointer<QObject> FActionOwner;
    QIcon FIcon;
    QList<QAction *> FActionList;
    std::vector<std::unique_ptr<TActnRangeUpdate>> FUpdateList;
};

// The measurement files of one folder, sorted, walked with the four actions previous, next, first and
// last from the open file.
class TDirList : public TFileList
{
    Q_OBJECT

public:
    TDirList(const QString &filter, QAction *prev, QAction *next, QAction *first, QAction *last);

    // Places the list on fileName; reads its folder anew when refresh is set or the folder changed.
    void Update(const QString &fileName, bool refresh);
    void UpdateActions();
    // Whether an extension (with its dot) passes the filter, "*" matching any rest and "?" one
    // character; letter case counts.
    bool MatchFilter(const QString &ext) const;
    int Index() const { return FIndex; }
    const QString &Path() const { return FPath; }

private:
    void ActionExecute(QAction *action);
    void Read();
    int Insert(const QString &name);

    int FIndex = -1;
    QString FPath;
    QString FFilter;
    QPointer<QAction> FPrev, FNext, FFirst, FLast;
};
