#pragma once

#include "remote/Recorder.Item.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.OpSetEntries.h"
#include "uicore/mvc/MVC.TypeFactory.h"

class TRecorder;

// The entry types of the recorder's list, all plain texts: the step's picture name, its title, its
// description and its command text, in the type set "Recorder".
class TCtrlTypeFactory : public TEntryTypeFactory
{
protected:
    void DefineTypes() override;
};

// The agent that shows the recorder's steps in its control list and edits them through the list's
// operations: insert and append (a comment asked for through the dialog bus), remove, erase, moves,
// drag and drop and saving the list. Main thread only.
class TContrListAgent : public TOpSetAgent
{
public:
    // The entity of the recorder's type set.
    static constexpr int Entity = 1;

    TContrListAgent(TEntryTypeBase &typeBase, TRecorder &recorder, TListCursor<TRecordItem> &cursor);

    bool Allow(TOperation op) override;
    TQuant HasImport() override { return quOne; }
    // Asks for the comment to insert: 1 when the user confirmed it, else 0.
    int ImportCount() override;
    // The comment asked for becomes the step of the cursor's current row.
    void ImportDataSet(int index) override;
    // A removed or erased row may have been the last step: the recorder forgets it.
    void NotifyAfterOp(int source, TOperation op) override;

private:
    QString FComment;
    TLineType FLineType = TLineType::ltNone;
    TRecorder &FRecoder;
    TListCursor<TRecordItem> &FCursor;
};
