/*
 * Keeps the menu tables for record and edit operations and the helpers for the actions made from
 * them. Rows hold untranslated captions, which ActionCaption and EditActionCaption turn into text
 * in the language current at the call. OpAvailable decides from the selection whether an operation
 * applies. A TActionList tracks its actions twice, in its own ordered list and as QObject
 * children, and the two can differ after Remove.
 */
#include "uicore/mvc/MVC.Action.Types.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Packs modifiers and key into one int, leaving 0 free to mean no short-cut.
constexpr int Key(QKeyCombination combination)
{
    return combination.toCombined();
}

const char *const ImageIndexProperty = "MvcImageIndex";

} // namespace

QString TEnumEditFilter::Filter(const QString &identifier) const
{
    return identifier.mid(6, 20);
}

// opDelete and opRemove share Ctrl+Delete, and opDublic and opAppend share Shift+Ctrl+Insert;
// ShortCutUsed can tell whether a list already holds the keys. QT_TRANSLATE_NOOP merely marks a
// text, and its context must match the one used in ActionCaption.
const std::array<TOpActionDef, 17> OpActions = {{
    {opInsert, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 einfügen"), 0, Key(Qt::CTRL | Qt::Key_Insert)},
    {opDelete, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 löschen"), 1, Key(Qt::CTRL | Qt::Key_Delete)},
    {opRemove, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 entfernen"), 1, Key(Qt::CTRL | Qt::Key_Delete)},
    {opDisable, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 deaktivieren"), 2,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_D)},
    {opEnable, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 aktivieren"), 3,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_A)},
    {opDublic, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 duplizieren"), 4,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert)},
    {opReset, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 zurücksetzen"), 5,
     Key(QKeyCombination(Qt::Key_Delete))},
    {opRename, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 umbenennen"), 6, Key(QKeyCombination(Qt::Key_F2))},
    {opLine, nullptr, 0, 0},
    {opAppend, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 hinzufügen"), 7,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert)},
    {opReplace, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 ersetzen"), 8,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_Return)},
    {opErase, QT_TRANSLATE_NOOP("MVC.Action.Types", "Alle %1 löschen"), 9,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete)},
    {opLine, nullptr, 0, 0},
    {opMoveUp, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 nach oben"), 10,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_Up)},
    {opMoveDn, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 nach unten"), 11,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_Down)},
    {opLine, nullptr, 0, 0},
    {opSaveAs, QT_TRANSLATE_NOOP("MVC.Action.Types", "%1 exportieren"), 12,
     Key(Qt::SHIFT | Qt::CTRL | Qt::Key_S)},
}};

// Picture indexes start again at 0 here: 1 is copy in this table but delete in OpActions.
const std::array<TEditActionDef, 8> EditActions = {{
    {opEditUndo, QT_TRANSLATE_NOOP("MVC.Action.Types", "Rückgängig"), 0, Key(Qt::CTRL | Qt::Key_Z)},
    {opEditNone, nullptr, 0, 0},
    {opEditCopy, QT_TRANSLATE_NOOP("MVC.Action.Types", "Kopieren"), 1, Key(Qt::CTRL | Qt::Key_C)},
    {opEditCut, QT_TRANSLATE_NOOP("MVC.Action.Types", "Ausschneiden"), 2, Key(Qt::CTRL | Qt::Key_X)},
    {opEditPaste, QT_TRANSLATE_NOOP("MVC.Action.Types", "Einfügen"), 3, Key(Qt::CTRL | Qt::Key_V)},
    {opEditDelete, QT_TRANSLATE_NOOP("MVC.Action.Types", "Löschen"), 4, Key(QKeyCombination(Qt::Key_Delete))},
    {opEditNone, nullptr, 0, 0},
    {opEditSelect, QT_TRANSLATE_NOOP("MVC.Action.Types", "Alles markieren"), 5, Key(Qt::CTRL | Qt::Key_A)},
}};

QString ActionCaption(const char *caption, const QString &noun)
{
    // Translates before filling in the noun, because the lookup key is the source text with its
    // "%1". Untranslated, "%1 löschen" with "Kunde" gives "Kunde löschen".
    return QCoreApplication::translate("MVC.Action.Types", caption).arg(noun);
}

QString EditActionCaption(const char *caption)
{
    return QCoreApplication::translate("MVC.Action.Types", caption);
}

// These groups steer how agents react to changes in another set: TListAgent tests DeleteOps,
// TSetAgent tests StructOps, and both test AgentOps.
const TOperations DeleteOps{opDelete, opRemove, opErase};
const TOperations StructOps{opInsert, opDelete, opRemove, opReset, opAppend, opDublic, opErase};
const TOperations AgentOps{opAgent0, opAgent1, opAgent2, opAgent3, opAgent4,
                           opAgent5, opAgent6, opAgent7, opAgent8, opAgent9};

void TActionList::Add(QAction *action)
{
    action->setParent(this);
    FActions.append(action);
}

void TActionList::Remove(QAction *action)
{
    // The action stays a child of the list, so ClearActionList still frees it unless it gets
    // another parent first.
    FActions.removeOne(action);
}

bool OpAvailable(TOperation op, TQuant quant, int count, const std::function<bool(bool value)> &canActive)
{
    switch (op) {
    case opNone:
    case opLine:
    case opAppend:
    case opDublic:
        return true;
    case opDisable:
        // canActive(false) asks whether some selected record is active, so the operation is
        // offered when at least one record would change.
        return quant != quNone && canActive(false);
    case opEnable:
        return quant != quNone && canActive(true);
    case opRename:
        return quant == quOne;
    case opErase:
        return count > 0;
    default:
        // Relies on the declaration order of TOperation: opSaveAs and what follows it need no
        // selection, while the rest, such as opInsert or opMoveUp, do.
        return op >= opSaveAs || quant != quNone;
    }
}

bool ShortCutUsed(const TActionList &actionList, const QKeySequence &shortCut)
{
    // Actions without a short-cut hold an empty sequence too and would otherwise match.
    if (shortCut.isEmpty())
        return false;
    for (const QAction *action : actionList.Actions())
        if (action->shortcut() == shortCut)
            return true;
    return false;
}

bool IsMvcListAction(const QAction *action, QString &ownerName)
{
    if (!action->objectName().startsWith(QLatin1String("MvcList"), Qt::CaseInsensitive))
        return false;
    const QObject *list = action->parent();
    ownerName = list && list->parent() ? list->parent()->objectName() : QString();
    return true;
}

void ClearActionList(TActionList &actionList)
{
    // Walks a copy, because Remove changes the list itself.
    QList<QAction *> actions = actionList.Actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i)
        actionList.Remove(actions[i]);
    // Goes by parentage, so actions taken out earlier but still children are freed too, and those
    // given another parent survive.
    qDeleteAll(actionList.findChildren<QAction *>(Qt::FindDirectChildrenOnly));
}

QAction *FindActionByName(const TActionList &actionList, const QString &name)
{
    for (QAction *action : actionList.Actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void SetActionImageIndex(QAction *action, int index)
{
    action->setProperty(ImageIndexProperty, index);
}

int ActionImageIndex(const QAction *action)
{
    const QVariant index = action->property(ImageIndexProperty);
    // Uses -1 because 0 is a real picture index, that of opInsert.
    return index.isValid() ? index.toInt() : -1;
}
