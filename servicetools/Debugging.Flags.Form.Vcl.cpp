/*
 * Shows the flags as a check list and passes traffic both ways. A user's click arrives as
 * itemChanged and goes through ItemChanged to OnFlag, while the owner's calls change items with
 * the list's signals blocked. Titles fill a row just as flags do, so an index counts them too. The
 * menu actions only forward to OnReset and OnSave, which may be unset.
 */
#include "servicetools/Debugging.Flags.Form.Vcl.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugging.Flags.Form.Vcl", text);
}

QAction *NewAction(QWidget *owner, const char *name, const char *caption)
{
    auto *action = new QAction(Tr(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TFormDebugFlags::TFormDebugFlags(QWidget *parent)
    : QWidget(parent), FCheckListBox(new QListWidget(this)), FPopupActionBar(new QMenu(this)),
      FActionReset(NewAction(this, "ActionReset", "Alle Flags abschalten")),
      FActionSave(NewAction(this, "ActionSave", "Als Standard speichern"))
{
    setWindowTitle(Tr("Debug-Flags"));
    resize(320, 560);
    FCheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    FCheckListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    FCheckListBox->setUniformItemSizes(true);
    FPopupActionBar->setObjectName(QStringLiteral("PopupActionBar"));
    FPopupActionBar->addAction(FActionReset);
    FPopupActionBar->addAction(FActionSave);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCheckListBox);

    connect(FCheckListBox, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { ItemChanged(FCheckListBox->row(item)); });
    connect(FCheckListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position is relative to the viewport, not to the list's frame, so it is mapped from
        // there.
        FPopupActionBar->popup(FCheckListBox->viewport()->mapToGlobal(pos));
    });
    connect(FActionReset, &QAction::triggered, this, [this] {
        if (OnReset)
            OnReset();
    });
    connect(FActionSave, &QAction::triggered, this, [this] {
        if (OnSave)
            OnSave();
    });
}

void TFormDebugFlags::ClearItems()
{
    const QSignalBlocker blocker(FCheckListBox);
    FCheckListBox->clear();
}

void TFormDebugFlags::AddItem(const QString &text, bool header, bool checked, bool enabled)
{
    // The constructor below already puts the item into the list, so the later changes to it would
    // emit itemChanged.
    const QSignalBlocker blocker(FCheckListBox);
    auto *item = new QListWidgetItem(text, FCheckListBox);
    if (header) {
        // A title without check state data shows no check box.
        item->setFlags(Qt::ItemIsEnabled);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        return;
    }
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable |
                   (enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TFormDebugFlags::Count() const
{
    return FCheckListBox->count();
}

bool TFormDebugFlags::Checked(int index) const
{
    // A title holds no check state and reads as unchecked. Outside the list item() answers null,
    // so index must stay below Count().
    return FCheckListBox->item(index)->checkState() == Qt::Checked;
}

void TFormDebugFlags::SetChecked(int index, bool checked)
{
    QListWidgetItem *item = FCheckListBox->item(index);
    // Setting a state on a title would give it a check box, and callers may run over every row,
    // titles included.
    if (!(item->flags() & Qt::ItemIsUserCheckable))
        return;
    // An OnFlag handler may call this for other rows; unblocked, it would be entered again.
    const QSignalBlocker blocker(FCheckListBox);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TFormDebugFlags::SetItemEnabled(int index, bool enabled)
{
    QListWidgetItem *item = FCheckListBox->item(index);
    if (!(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const QSignalBlocker blocker(FCheckListBox);
    // Only the enabled bit changes, so a disabled flag keeps its check mark.
    item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

void TFormDebugFlags::ItemChanged(int index)
{
    if (OnFlag)
        OnFlag(index);
}
