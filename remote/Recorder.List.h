#pragma once

#include "foundation/startup/Files.Format.h"
#include "remote/Recorder.Item.h"

#include <QAbstractListModel>

#include <functional>
#include <memory>
#include <vector>

class TRemote;

// The recorder's list of steps, shown by the recorder window as a list model (one row per step: its
// title and command text, its description as tool tip). The step added last is remembered, so that a
// dialog answer goes before the action that opened the dialog and a second edit of one control
// replaces its first. Main thread only.
class TRecorder : public QAbstractListModel
{
public:
    enum TRole
    {
        TitleRole = Qt::UserRole + 1,
        InfoRole,
        DescrRole
    };

    using QAbstractListModel::QAbstractListModel;

    // Appends the step and remembers it as the last one.
    void Add(TRecordItem item);
    // Puts the step right before the last one, which stays the last; appends while there is none.
    void Insert(TRecordItem item);
    // Removes the list's last row, whatever the user moved there, and appends the step as the last one.
    void Replace(TRecordItem item);
    // Puts the step at the row and remembers it as the last one.
    void AddAt(int row, TRecordItem item);
    // Puts the step at the row (a comment the user inserts); the last step stays the same.
    void InsertAt(int row, TRecordItem item);
    // Removes the row; the last step is forgotten.
    void Delete(int row);
    // Moves a row by delta places (by the user; the last step stays the same step).
    void Move(int row, int delta);
    void Clear();

    bool HasRecords() const { return !FItems.empty(); }
    const TRecordItem *LastItem() const { return FLastItem; }
    std::vector<const TRecordItem *> Items() const;

    // Writes the steps as a script of the file kind (ftPy, ftPs1, ftAu3); false, and no file, for another.
    bool Save(const QString &fileName, TFileFormat format) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<std::unique_ptr<TRecordItem>> FItems;
    const TRecordItem *FLastItem = nullptr;
};

// Replays steps through a remote object of the program's own (in this process: a call to the
// program's own bus name would wait for itself), one after the other, each once the one before has
// answered. The first failure ends the replay with its error. Main thread only.
class TRemoteExecution
{
public:
    using TNotify = std::function<void(const TRecordItem &item)>;
    using TFinished = std::function<void(std::exception_ptr error)>;

    TRemoteExecution(std::vector<const TRecordItem *> items, TRemote::TDelay delay);
    ~TRemoteExecution();
    TRemoteExecution(const TRemoteExecution &) = delete;
    TRemoteExecution &operator=(const TRemoteExecution &) = delete;

    // notify hears of each step before it is performed; finished comes once at the end.
    void Execute(TNotify notify, TFinished finished);

private:
    void Next();
    void Step(const TRecordItem &item, TRemote::TReply reply);

    std::vector<const TRecordItem *> FItems;
    std::unique_ptr<TRemote> FRemote;
    TNotify FNotify;
    TFinished FFinished;
    std::size_t FNext = 0;
};
