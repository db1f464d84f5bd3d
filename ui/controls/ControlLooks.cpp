/*
 * Moves the state of single controls into fields and back: column and row sizes, a splitter pane,
 * checked actions, the current page or tab. A look passes an item name, made from the object name,
 * and one of its fields to AddItem; Store then fills the field from the control, and Restore
 * applies the field to the control. Restore copes with values that no longer fit, such as too few
 * sizes or an index past the end. The static functions decide at scan time whether a control gets
 * a look, and for actions how they are grouped.
 */
#include "ui/controls/ControlLooks.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <map>

// Once handed over, the items belong to a node and FItems merely points at them. The look must
// therefore be destroyed while the node still holds them, and it asks for their removal here.
TControlLook::~TControlLook()
{
    // Items still in FNewItems were never handed over and go with this look.
    if (FNewItems.empty())
        for (TRegItem<> *item : FItems) {
            item->Cancel();
            item->Remove();
        }
}

void TControlLook::Cancel(TLookCancel what)
{
    // lcAll only flags the look, and its container then passes over it in Restore and Store. Other
    // values leave the flag alone and cancel the items instead.
    if (what == lcAll) {
        FCanceled = true;
        return;
    }
    for (TRegItem<> *item : FItems)
        item->Cancel();
}

namespace {

std::vector<quint16> SectionSizes(const QHeaderView *header)
{
    std::vector<quint16> sizes(std::size_t(header->count()));
    // Sizes are kept in 16 bits; a larger one is capped at 65535 rather than wrapping around.
    for (int i = 0; i < header->count(); ++i)
        sizes[std::size_t(i)] = quint16(std::clamp(header->sectionSize(i), 0, 0xFFFF));
    return sizes;
}

// Applies sizes over the count that both have, then fits the array to the header.
void ApplySectionSizes(QHeaderView *header, std::vector<quint16> &sizes)
{
    // Three stored sizes on a header of five sections set the first three and leave the other two
    // as they are; of seven stored sizes the last two are dropped.
    const int common = std::min(int(sizes.size()), header->count());
    for (int i = 0; i < common; ++i)
        if (header->sectionSize(i) != sizes[std::size_t(i)])
            header->resizeSection(i, sizes[std::size_t(i)]);
    sizes.resize(std::size_t(header->count()));
}

bool UserSizes(const QHeaderView *header)
{
    // Section 0 stands for the whole header, so the count is tested before its resize mode is
    // asked for.
    return !header->isHidden() && header->count() > 0 &&
           header->sectionResizeMode(0) == QHeaderView::Interactive;
}

} // namespace

std::unique_ptr<TControlLook> TListViewLook::AddListViewLook(QTreeView *view)
{
    // The object name becomes the item's name, so an unnamed view has nothing to keep its widths
    // under.
    if (!view->isEnabled() || view->objectName().isEmpty())
        return nullptr;
    return std::make_unique<TListViewLook>(view);
}

TListViewLook::TListViewLook(QTreeView *view) : TControlLook(view)
{
    AddItem(view->objectName(), FWidths);
}

QHeaderView *TListViewLook::Header() const
{
    auto *view = qobject_cast<QTreeView *>(FControl);
    return view ? view->header() : nullptr;
}

void TListViewLook::Restore(TStoreMode)
{
    if (QHeaderView *header = Header())
        ApplySectionSizes(header, FWidths);
}

void TListViewLook::Store(TStoreMode)
{
    if (const QHeaderView *header = Header())
        FWidths = SectionSizes(header);
}

std::unique_ptr<TControlLook> TStringGridLook::AddStringGridLook(QTableView *grid)
{
    if (!grid->isEnabled() || grid->objectName().isEmpty())
        return nullptr;
    // What the user can resize is settled once, when the look is made; later changes to the
    // headers' resize modes do not alter which items it has.
    const bool cols = UserSizes(grid->horizontalHeader());
    const bool rows = UserSizes(grid->verticalHeader());
    if (!cols && !rows)
        return nullptr;
    return std::make_unique<TStringGridLook>(grid, cols, rows);
}

TStringGridLook::TStringGridLook(QTableView *grid, bool cols, bool rows)
    : TControlLook(grid), FCols(cols), FRows(rows)
{
    if (cols)
        AddItem(grid->objectName() + QStringLiteral(".Cols"), FColWidths);
    if (rows)
        AddItem(grid->objectName() + QStringLiteral(".Rows"), FRowHeights);
}

QTableView *TStringGridLook::Grid() const
{
    return qobject_cast<QTableView *>(FControl);
}

void TStringGridLook::Restore(TStoreMode)
{
    QTableView *grid = Grid();
    if (!grid)
        return;
    if (FCols)
        ApplySectionSizes(grid->horizontalHeader(), FColWidths);
    if (FRows)
        ApplySectionSizes(grid->verticalHeader(), FRowHeights);
}

void TStringGridLook::Store(TStoreMode)
{
    const QTableView *grid = Grid();
    if (!grid)
        return;
    if (FCols)
        FColWidths = SectionSizes(grid->horizontalHeader());
    if (FRows)
        FRowHeights = SectionSizes(grid->verticalHeader());
}

TSplitterLook::TSplitterLook(QSplitter *splitter) : TControlLook(splitter)
{
    // The first pane that is neither hidden nor disabled is the one whose size is kept. isHidden
    // is asked rather than isVisible, because panes of a window not yet shown are not visible
    // either.
    for (int i = 0; i < splitter->count(); ++i) {
        const QWidget *pane = splitter->widget(i);
        if (!pane->isHidden() && pane->isEnabled()) {
            FPane = i;
            break;
        }
    }
    if (FPane >= 0 && !splitter->objectName().isEmpty())
        AddItem(splitter->objectName(), FSize);
}

QSplitter *TSplitterLook::Splitter() const
{
    auto *splitter = qobject_cast<QSplitter *>(FControl);
    // The splitter may hold fewer panes than when FPane was chosen; the null result then makes
    // Store and Restore do nothing.
    return splitter && FPane < splitter->count() ? splitter : nullptr;
}

void TSplitterLook::Store(TStoreMode)
{
    if (const QSplitter *splitter = Splitter(); splitter && FPane >= 0) {
        const QWidget *pane = splitter->widget(FPane);
        FSize = splitter->orientation() == Qt::Horizontal ? pane->width() : pane->height();
    }
}

void TSplitterLook::Restore(TStoreMode)
{
    QSplitter *splitter = Splitter();
    if (!splitter || FPane < 0)
        return;
    const QWidget *pane = splitter->widget(FPane);
    const int current = splitter->orientation() == Qt::Horizontal ? pane->width() : pane->height();
    // A pane of size 0 could never be dragged open again.
    const int wanted = std::max<int>(FSize, 1);
    if (current == wanted)
        return;
    // The other panes share the remaining space equally, whatever their proportions were: with
    // sizes 100, 200 and 300 and 150 wanted for pane 0, each of the others gets (600 - 150) / 2 =
    // 225. If the wanted size exceeds the total, they are given 0.
    QList<int> sizes = splitter->sizes();
    int total = 0;
    for (const int size : sizes)
        total += size;
    const int others = int(sizes.size()) - 1;
    const int rest = std::max(total - wanted, 0);
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == FPane ? wanted : (others > 0 ? rest / others : 0);
    splitter->setSizes(sizes);
}

void TActionLook::AddAction(QAction *action)
{
    FActions.emplace_back(action);
}

std::vector<std::unique_ptr<TControlLook>> TActionLook::AddActionLook(QObject *owner)
{
    std::vector<QAction *> actions;
    // An action can be both a child of owner and a member of a group found there, yet it must
    // count once. The vector keeps the order of discovery, which decides an action's bit or index
    // in the stored value, so inserting a qualifying action in the middle shifts the meaning of
    // values stored before.
    const auto collect = [&actions](QAction *action) {
        if (std::find(actions.begin(), actions.end(), action) == actions.end())
            actions.push_back(action);
    };
    for (QObject *child : owner->children()) {
        if (auto *action = qobject_cast<QAction *>(child))
            collect(action);
        else if (auto *group = qobject_cast<QActionGroup *>(child))
            for (QAction *action : group->actions())
                collect(action);
    }

    std::unique_ptr<TCheckActLook> check;
    std::vector<std::unique_ptr<TRadioActLook>> radios;
    std::map<QActionGroup *, TRadioActLook *> radioOf;
    for (QAction *action : actions) {
        if (action->objectName().isEmpty() || !action->isCheckable() || !action->isEnabled())
            continue;
        QActionGroup *group = action->actionGroup();
        // Actions in a group without exclusion can be checked independently, so they are kept as
        // bits like actions without a group.
        if (!group || group->exclusionPolicy() == QActionGroup::ExclusionPolicy::None) {
            if (!check)
                check = std::make_unique<TCheckActLook>(owner);
            check->AddAction(action);
            continue;
        }
        // The reference points into the map, where a group met for the first time starts as null,
        // so assigning it records the new look. Numbers start at 1 in order of appearance and end
        // the item's name, as in ".1" and ".2".
        TRadioActLook *&radio = radioOf[group];
        if (!radio) {
            radios.push_back(std::make_unique<TRadioActLook>(owner, int(radios.size()) + 1));
            radio = radios.back().get();
        }
        radio->AddAction(action);
    }

    std::vector<std::unique_ptr<TControlLook>> looks;
    if (check)
        looks.push_back(std::move(check));
    for (auto &radio : radios)
        looks.push_back(std::move(radio));
    return looks;
}

TCheckActLook::TCheckActLook(QObject *owner) : TActionLook(owner)
{
    AddItem(owner->objectName(), FBits);
}

void TCheckActLook::AddAction(QAction *action)
{
    TActionLook::AddAction(action);
    // Rounds up to whole bytes: 8 actions need (8 + 7) / 8 = 1 byte, 9 need 2.
    FBits.resize((FActions.size() + 7) / 8);
}

void TCheckActLook::Store(TStoreMode)
{
    // The loop only sets bits, so old ones are cleared first. Action 10 lands in byte 10 / 8 = 1
    // at bit 10 % 8 = 2, which adds the value 4.
    std::fill(FBits.begin(), FBits.end(), quint8(0));
    for (std::size_t i = 0; i < FActions.size(); ++i)
        if (FActions[i] && FActions[i]->isChecked())
            FBits[i / 8] = quint8(FBits[i / 8] | (1u << (i % 8)));
}

void TCheckActLook::Restore(TStoreMode mode)
{
    // smShow leaves actions untouched, whereas sizes, pages and tabs are applied in every mode.
    if (mode == smShow)
        return;
    // Stored bits fewer than the actions leave the remaining actions as they are.
    const std::size_t count = std::min(FActions.size(), FBits.size() * 8);
    for (std::size_t i = 0; i < count; ++i)
        if (FActions[i])
            FActions[i]->setChecked((FBits[i / 8] >> (i % 8)) & 1u);
}

TRadioActLook::TRadioActLook(QObject *owner, int group) : TActionLook(owner)
{
    AddItem(QStringLiteral("%1.%2").arg(owner->objectName()).arg(group), FIndex);
}

void TRadioActLook::Store(TStoreMode)
{
    // A group with nothing checked is stored as 0, the same as one whose first action is checked.
    FIndex = 0;
    for (std::size_t i = 0; i < FActions.size(); ++i)
        if (FActions[i] && FActions[i]->isChecked()) {
            FIndex = qint32(i);
            return;
        }
}

void TRadioActLook::Restore(TStoreMode mode)
{
    // An index outside the group leaves the group as it is.
    if (mode == smShow || FIndex < 0 || std::size_t(FIndex) >= FActions.size())
        return;
    // Checking one action is enough, as the group's exclusion clears the one checked before.
    if (QAction *action = FActions[std::size_t(FIndex)])
        action->setChecked(true);
}

TPageControlLook::TPageControlLook(QTabWidget *pages) : TControlLook(pages)
{
    AddItem(pages->objectName(), FIndex);
}

void TPageControlLook::Store(TStoreMode)
{
    if (const auto *pages = qobject_cast<QTabWidget *>(FControl))
        FIndex = pages->currentIndex();
}

void TPageControlLook::Restore(TStoreMode)
{
    // A tab widget without pages stores -1, which is rejected here, as is an index past the pages
    // now present.
    if (auto *pages = qobject_cast<QTabWidget *>(FControl); pages && FIndex >= 0 && FIndex < pages->count())
        pages->setCurrentIndex(FIndex);
}

TTabControlLook::TTabControlLook(QTabBar *tabs) : TControlLook(tabs)
{
    AddItem(tabs->objectName(), FIndex);
}

void TTabControlLook::Store(TStoreMode)
{
    if (const auto *tabs = qobject_cast<QTabBar *>(FControl))
        FIndex = tabs->currentIndex();
}

void TTabControlLook::Restore(TStoreMode)
{
    // Changing the index emits currentChanged, so connected handlers run as they do when the user
    // switches tabs.
    if (auto *tabs = qobject_cast<QTabBar *>(FControl); tabs && FIndex >= 0 && FIndex < tabs->count())
        tabs->setCurrentIndex(FIndex);
}
