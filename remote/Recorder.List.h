#pragma once

#include "foundation/startup/Files.Format.h"
#include "remote/Recorder.Item.h"
#include "uicore/mvc/MVC.Data.List.h"

#include <functional>
#include <memory>
#include <vector>

class TContrListAgent;
class TControlList;
class TEntryTypeBase;

// The recorder's list of steps: a list cursor over the steps it owns, with the type registry of its
// entries and the agent (named "Recorder") that shows them in a control list and edits them through
// the list's operations. The step added last is remembered, so that a dialog answer goes before the
// action that opened the dialog and a second edit of one control replaces its first. Main thread only.
class TRecorder
{
public:
    TRecorder();
    ~TRecorder();
    TRecorder(const TRecorder &) = delete;
    TRecorder &operator=(const TRecorder &) = delete;

    // Binds the agent to the control list whose item panel's controls are named "Ctrl" and the entry
    // type, and shows the steps there.
    void Bind(TControlList &list);
    TContrListAgent &Agent() const { return *FCtrlAgent; }
    // Told after every change of the list, the user's operations included.
    std::function<void()> OnChanged;

    // Appends the step, remembers it as the last one and scrolls the view to it, selected.
    void Add(TRecordItem item);
    // Puts the step right before the last one, which stays the last; appends while there is none.
    void Insert(TRecordItem item);
    // Removes the list's last row, whatever the user moved there, and appends the step as the last one.
    void Replace(TRecordItem item);
    // Puts the step at the row and remembers it as the last one.
    void AddAt(int row, TRecordItem item);
    // Removes the row; the last step is forgotten.
    void Delete(int row);

    bool HasRecords() const { return !FItems.empty(); }
    int Count() const { return int(FItems.size()); }
    const TRecordItem *LastItem() const { return FLastItem; }
    std::vector<const TRecordItem *> Items() const;
    // Selects the step's row in the view.
    void Select(const TRecordItem &item);

    // Writes the steps as a script of the file kind (ftPy, ftPs1, ftAu3); false, and no file, for another.
    bool Save(const QString &fileName, TFileFormat format) const;

    // For the agent: the last step is gone with the rows the user removed.
    void ForgetLast() { FLastItem = nullptr; }
    void Changed();

private:
    int RowOf(const TRecordItem *item) const;
    void InsertRow(int row, TRecordItem item);
    void Load();

    TListCursor<TRecordItem>::TList FItems;
    TListCursor<TRecordItem> FRecords{&FItems};
    std::unique_ptr<TEntryTypeBase> FTypeBase;
    std::unique_ptr<TContrListAgent> FCtrlAgent;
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
