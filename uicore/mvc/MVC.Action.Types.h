#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "uicore/dialogs/Messaging.Types.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAction;

// The vocabulary of the operations on records that lists, tables, trees and control proxies share: the
// operations, the edit operations of a single control, the drag types, the menu rows with captions,
// pictures and short-cuts, the operation groups and a few helpers for lists of actions.

// Operations from opAgent0 on are defined by an agent. The text of an operation is its name without
// "op" ("Insert", "SaveAs", "Agent3").
MORV_ENUM(TOperation, opNone, opInsert, opDelete, opRemove, opDisable, opEnable, opReset, opRename, opLine,
          opAppend, opReplace, opDublic, opErase, opMoveUp, opMoveDn, opSaveAs, opMoveStep, opDragDrop,
          opName, opMove, opAutoAppend, opAgent0, opAgent1, opAgent2, opAgent3, opAgent4, opAgent5, opAgent6,
          opAgent7, opAgent8, opAgent9);
using TOperations = TEnumSetOf<TOperation>;
using TOperationStrings = TEnumStrings<TOperation, TEnumFilterPrefix>;

// The edit operations of one control; opEditNone is a separator.
MORV_ENUM(TEditOp, opEditNone, opEditUndo, opEditCopy, opEditCut, opEditPaste, opEditDelete, opEditSelect);

// The name from its 7th character on, at most 20 characters ("opEditUndo": "Undo").
class TEnumEditFilter : public TEnumFilter
{
public:
    QString Filter(const QString &identifier) const override;
};
using TEditOpStrings = TEnumStrings<TEditOp, TEnumEditFilter>;

MORV_ENUM(TDragType, dtNone, dtMove, dtCopy, dtAgent0, dtAgent1, dtAgent2, dtAgent3, dtAgent4, dtAgent5,
          dtAgent6, dtAgent7);

// One menu row: the operation, the caption as a format text whose "%1" is the record noun (nullptr for a
// separator), the picture index and the short-cut (0 for none, else a combined key code).
struct TOpActionDef
{
    TOperation Op;
    const char *Caption;
    int Icon;
    int ShortCut;
};

struct TEditActionDef
{
    TEditOp Op;
    const char *Caption;
    int Icon;
    int ShortCut;
};

// The operation rows in menu order (captions untranslated; ActionCaption gives the text).
extern const std::array<TOpActionDef, 17> OpActions;
// The edit rows of the controls' edit menus.
extern const std::array<TEditActionDef, 8> EditActions;
// The caption of a row in the current language, its "%1" filled with noun.
QString ActionCaption(const char *caption, const QString &noun = {});
QString EditActionCaption(const char *caption);

extern const TOperations DeleteOps;
extern const TOperations StructOps;
extern const TOperations AgentOps;

// The operation record every popup action of an operation set carries.
struct TActionExt
{
    TOperation Op = opNone;
    TQuant Quant = quNone;
};
using PActionExt = TActionExt *;

// The actions of a view's context menu, in menu order. The list owns its actions (it becomes their parent);
// the object that owns the list names it.
class TActionList : public QObject
{
public:
    using QObject::QObject;

    const QList<QAction *> &Actions() const { return FActions; }
    int Count() const { return int(FActions.size()); }
    void Add(QAction *action);
    // Takes the action out of the list without freeing it.
    void Remove(QAction *action);

private:
    QList<QAction *> FActions;
};

// The selection rule of an operation: Count is the number of records in the set, canActive whether some
// selected record's active flag differs from the given value.
bool OpAvailable(TOperation op, TQuant quant, int count, const std::function<bool(bool value)> &canActive);
// A non-zero short-cut is already held by an action of the list.
bool ShortCutUsed(const TActionList &actionList, const QKeySequence &shortCut);
// The action's name starts with "MvcList" (any case); ownerName is then the name of the object that owns
// the action's list.
bool IsMvcListAction(const QAction *action, QString &ownerName);
// Takes every action out of the list, last first, then frees the actions the list owns.
void ClearActionList(TActionList &actionList);
// The first action named exactly name, nullptr when none.
QAction *FindActionByName(const TActionList &actionList, const QString &name);
// The picture index of an action (-1 when it has none).
void SetActionImageIndex(QAction *action, int index);
int ActionImageIndex(const QAction *action);
