/*
 * Keeps the recorded steps in order, shows them in a list control and plays them back. TRecorder
 * changes the steps through FRecords and reads them from FItems; after a change it reloads the
 * agent's entries and calls OnChanged. FLastItem marks the step before which Insert places the
 * next one. TRemoteExecution walks over plain pointers to steps, so these must stay alive until
 * the run has finished.
 */
#include "remote/Recorder.List.h"

#include "remote/Recorder.Agent.h"
#include "remote/Recorder.Script.h"
#include "remote/Remote.Server.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Recorder.List", text);
}
} // namespace

TRecorder::TRecorder() : FTypeBase(std::make_unique<TEntryTypeBase>())
{
    FRecords.SetEntity(TContrListAgent::Entity);
    TEntryTypeFactory::Build<TCtrlTypeFactory>(
        *FTypeBase, std::make_unique<TEntryTypeSet>(QStringLiteral("Recorder"), Tr("Aufzeichnug"),
                                                    Tr("Aufzeichnungen"), TContrListAgent::Entity));
    FCtrlAgent = std::make_unique<TContrListAgent>(*FTypeBase, *this, FRecords);
    FRecords.Open();
}

TRecorder::~TRecorder()
{
    FRecords.Close();
    // The agent goes before the steps its entries show.
    FCtrlAgent.reset();
}

void TRecorder::Bind(TControlList &list)
{
    TListFactory::BuildContrList(FCtrlAgent.get(), &list, QStringLiteral("Ctrl"));
    Load();
}

// Does nothing while the agent has no entries, so steps can be added before a list control is
// bound.
void TRecorder::Load()
{
    if (FCtrlAgent->Entries())
        FCtrlAgent->Load(&FRecords, 0);
}

void TRecorder::Changed()
{
    if (OnChanged)
        OnChanged();
}

// Compares addresses, not contents, and never dereferences the argument; a pointer that is not in
// the list gives -1.
int TRecorder::RowOf(const TRecordItem *item) const
{
    for (std::size_t row = 0; row < FItems.size(); ++row)
        if (FItems[row].get() == item)
            return int(row);
    return -1;
}

// A row outside the list appends; otherwise the new step takes the given row and the old one moves
// down. Post completes both cases.
void TRecorder::InsertRow(int row, TRecordItem item)
{
    auto made = std::make_unique<TRecordItem>(std::move(item));
    if (row < 0 || row >= Count()) {
        FRecords.Append(std::move(made));
    } else {
        FRecords.SetLocation(FRecords.IdFromIndex(row));
        FRecords.Insert(std::move(made));
    }
    FRecords.Post();
}

void TRecorder::Add(TRecordItem item)
{
    AddAt(Count(), std::move(item));
}

void TRecorder::AddAt(int row, TRecordItem item)
{
    // With 3 steps, row 7 becomes 3 and appends, and row -1 becomes 0. Unclamped, -1 would append
    // and the lookup in FItems below would use a wrong index.
    row = std::clamp(row, 0, Count());
    InsertRow(row, std::move(item));
    FLastItem = FItems[std::size_t(row)].get();
    Load();
    // Count already includes the new step here, so this holds only when it became the last row.
    if (row == Count() - 1)
        FCtrlAgent->ScrollToEnd(true);
    Changed();
}

// Leaves FLastItem alone, so repeated inserts keep their order: with A, L and L as the last item,
// inserting X and then Y gives A, X, Y, L. Without a last item the step is appended and becomes
// it.
void TRecorder::Insert(TRecordItem item)
{
    const int row = RowOf(FLastItem);
    if (row < 0) {
        Add(std::move(item));
        return;
    }
    InsertRow(row, std::move(item));
    Load();
    Changed();
}

// Removes the bottom row, whichever step was added last. Add then sets FLastItem anew and does the
// one reload and notification for both changes.
void TRecorder::Replace(TRecordItem item)
{
    if (HasRecords()) {
        FRecords.SetLocation(FRecords.IdFromIndex(Count() - 1));
        FRecords.Delete();
    }
    Add(std::move(item));
}

void TRecorder::Delete(int row)
{
    if (row < 0 || row >= Count())
        return;
    FRecords.SetLocation(FRecords.IdFromIndex(row));
    FRecords.Delete();
    // Cleared whichever row was deleted, so the pointer cannot outlive its step; the next Insert
    // therefore appends.
    FLastItem = nullptr;
    Load();
    Changed();
}

// The pointers stay owned by the recorder and are valid only until their step is deleted.
std::vector<const TRecordItem *> TRecorder::Items() const
{
    std::vector<const TRecordItem *> items;
    for (const auto &item : FItems)
        items.push_back(item.get());
    return items;
}

void TRecorder::Select(const TRecordItem &item)
{
    if (IListAdapter *adapter = FCtrlAgent->Adapter())
        adapter->SelectItem(TContrListAgent::Entity, FRecords.IdFromIndex(RowOf(&item)));
}

bool TRecorder::Save(const QString &fileName, TFileFormat format) const
{
    return SaveScript(Items(), fileName, format);
}

TRemoteExecution::TRemoteExecution(std::vector<const TRecordItem *> items, TRemote::TDelay delay)
    : FItems(std::move(items)), FRemote(std::make_unique<TRemote>(std::move(delay)))
{}

TRemoteExecution::~TRemoteExecution() = default;

void TRemoteExecution::Execute(TNotify notify, TFinished finished)
{
    FNotify = std::move(notify);
    FFinished = std::move(finished);
    FNext = 0;
    Next();
}

void TRemoteExecution::Next()
{
    if (FNext >= FItems.size()) {
        // Taken out of the member before the call, so a run reports its end only once.
        if (const TFinished finished = std::exchange(FFinished, nullptr))
            finished(nullptr);
        return;
    }
    // FNext moves on before the step runs, so an answer arriving within the call already finds the
    // following step.
    const TRecordItem &item = *FItems[FNext++];
    if (FNotify)
        FNotify(item);
    // Each step goes on from the event loop: a step's answer may come inside the call that made it.
    Step(item, [this](const QVariant &, std::exception_ptr error) {
        if (error) {
            if (const TFinished finished = std::exchange(FFinished, nullptr))
                finished(error);
            return;
        }
        // FRemote as context drops the pending call when this object is destroyed. The timer also
        // keeps a long row of comments, which answer at once, from nesting ever deeper.
        QTimer::singleShot(0, FRemote.get(), [this] { Next(); });
    });
}

// Reads are answered right after the call with an empty value, as the replay does not compare
// results. An exception becomes an error reply, which ends the run.
void TRemoteExecution::Step(const TRecordItem &item, TRemote::TReply reply)
{
    TRemote &remote = *FRemote;
    const QString value = item.Value().toString();
    try {
        switch (item.RecordType()) {
        case rtComment:
            reply(QVariant(), nullptr);
            break;
        case rtExecAction:
            remote.ExecAction(item.FormName(), item.ActionName(), std::move(reply));
            break;
        case rtGetControl:
            remote.GetControl(item.FormName(), item.CtrlName());
            reply(QVariant(), nullptr);
            break;
        case rtSetControl:
            remote.SetControl(item.FormName(), item.CtrlName(), item.Value(), std::move(reply));
            break;
        case rtGetEntry:
            remote.GetEntry(item.AgentName(), item.EntityName(), item.FieldName(), item.EntryIndex());
            reply(QVariant(), nullptr);
            break;
        case rtSetEntry:
            remote.SetEntry(item.AgentName(), item.EntityName(), item.FieldName(), item.EntryIndex(),
                            item.Value(), std::move(reply));
            break;
        case rtOpenFile:
            // Several files travel as one text, such as a.txt|b.txt.
            remote.OpenFile(item.FormName(), item.ActionName(), item.DialogName(),
                            RecordFiles(item.Value()).join(QLatin1Char('|')), std::move(reply));
            break;
        case rtSaveFile:
            remote.SaveFile(item.FormName(), item.ActionName(), item.DialogName(), value, std::move(reply));
            break;
        case rtCloseForm:
            remote.CloseForm(item.FormName(), item.ActionName(), std::move(reply));
            break;
        case rtCloseDialog:
            remote.CloseDialog(item.MsgClassName(), value, std::move(reply));
            break;
        }
    } catch (...) {
        reply(QVariant(), std::current_exception());
    }
}
