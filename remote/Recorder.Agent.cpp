/*
 * Names the four text entry types of the recorder's list and carries out the list's editing
 * operations on the recorder. An insert takes two calls that share FComment and FLineType:
 * ImportCount asks the user and keeps the answer, ImportDataSet then builds the comment step from
 * it.
 */
#include "remote/Recorder.Agent.h"

#include "remote/Recorder.List.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Recorder.Agent", text);
}
} // namespace

void TCtrlTypeFactory::DefineTypes()
{
    AddType(QStringLiteral("Image"), Tr("Eintragstyp"), sfcNone, etString);
    AddType(QStringLiteral("Title"), Tr("Eintragsname"), sfcNone, etString);
    AddType(QStringLiteral("Descr"), Tr("Beschreibung"), sfcNone, etString);
    AddType(QStringLiteral("Info"), Tr("Kommando"), sfcNone, etString);
}

TContrListAgent::TContrListAgent(TEntryTypeBase &typeBase, TRecorder &recorder,
                                 TListCursor<TRecordItem> &cursor)
    : TOpSetAgent(&typeBase, Entity), FRecoder(recorder), FCursor(cursor)
{
    SetName(QStringLiteral("Recorder"));
}

bool TContrListAgent::Allow(TOperation op)
{
    switch (op) {
    case opInsert:
    case opRemove:
    case opAppend:
    case opErase:
    case opMoveUp:
    case opMoveDn:
    case opSaveAs:
    case opDragDrop:
    case opMove:
        return true;
    default:
        return false;
    }
}

int TContrListAgent::ImportCount()
{
    // The question starts with an empty text, while FLineType still holds what the call before
    // left in it.
    FComment.clear();
    return TMessageDlg::RecordEdit(FComment, FLineType) ? 1 : 0;
}

void TContrListAgent::ImportDataSet(int)
{
    FCursor.SetData(std::make_unique<TRecordItem>(TRecordItem::CreateComment(FComment, FLineType)));
}

void TContrListAgent::NotifyAfterOp(int, TOperation op)
{
    // The last step is forgotten before Changed runs, so that whoever listens there does not meet
    // a step that has gone.
    if (op == opRemove || op == opErase)
        FRecoder.ForgetLast();
    FRecoder.Changed();
}
