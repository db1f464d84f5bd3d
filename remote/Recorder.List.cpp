#include "remote/Recorder.List.h"

#include "remote/Recorder.Script.h"
#include "remote/Remote.Server.h"

#include <QTimer>

#include <algorithm>

void TRecorder::Add(TRecordItem item)
{
    const int row = int(FItems.size());
    beginInsertRows(QModelIndex(), row, row);
    FItems.push_back(std::make_unique<TRecordItem>(std::move(item)));
    FLastItem = FItems.back().get();
    endInsertRows();
}

void TRecorder::Insert(TRecordItem item)
{
    int row = int(FItems.size());
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == FLastItem)
            row = int(i);
    beginInsertRows(QModelIndex(), row, row);
    FItems.insert(FItems.begin() + row, std::make_unique<TRecordItem>(std::move(item)));
    if (!FLastItem)
        FLastItem = FItems[std::size_t(row)].get();
    endInsertRows();
}

void TRecorder::AddAt(int row, TRecordItem item)
{
    row = std::clamp(row, 0, int(FItems.size()));
    beginInsertRows(QModelIndex(), row, row);
    FItems.insert(FItems.begin() + row, std::make_unique<TRecordItem>(std::move(item)));
    FLastItem = FItems[std::size_t(row)].get();
    endInsertRows();
}

void TRecorder::InsertAt(int row, TRecordItem item)
{
    row = std::clamp(row, 0, int(FItems.size()));
    beginInsertRows(QModelIndex(), row, row);
    FItems.insert(FItems.begin() + row, std::make_unique<TRecordItem>(std::move(item)));
    endInsertRows();
}

void TRecorder::Replace(TRecordItem item)
{
    if (!FItems.empty())
        Delete(int(FItems.size()) - 1);
    Add(std::move(item));
}

void TRecorder::Delete(int row)
{
    if (row < 0 || row >= int(FItems.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    FItems.erase(FItems.begin() + row);
    FLastItem = nullptr;
    endRemoveRows();
}

void TRecorder::Move(int row, int delta)
{
    const int target = row + delta;
    if (row < 0 || row >= int(FItems.size()) || target < 0 || target >= int(FItems.size()) || delta == 0)
        return;
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), delta > 0 ? target + 1 : target);
    const auto from = FItems.begin() + row;
    const auto to = FItems.begin() + target;
    if (delta > 0)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    endMoveRows();
}

void TRecorder::Clear()
{
    beginResetModel();
    FItems.clear();
    FLastItem = nullptr;
    endResetModel();
}

std::vector<const TRecordItem *> TRecorder::Items() const
{
    std::vector<const TRecordItem *> items;
    for (const auto &item : FItems)
        items.push_back(item.get());
    return items;
}

bool TRecorder::Save(const QString &fileName, TFileFormat format) const
{
    return SaveScript(Items(), fileName, format);
}

int TRecorder::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FItems.size());
}

QVariant TRecorder::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(FItems.size()))
        return {};
    const TRecordItem &item = *FItems[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return item.Title() + QStringLiteral(": ") + item.Info();
    case Qt::ToolTipRole:
    case DescrRole:
        return item.Descr();
    case TitleRole:
        return item.Title();
    case InfoRole:
        return item.Info();
    default:
        return {};
    }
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
        if (const TFinished finished = std::exchange(FFinished, nullptr))
            finished(nullptr);
        return;
    }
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
        QTimer::singleShot(0, FRemote.get(), [this] { Next(); });
    });
}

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
