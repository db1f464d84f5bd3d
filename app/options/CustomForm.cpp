/*
 * Lets the user rearrange the menu bar and tool bar by editing a tree copy of their layout, which
 * is written back through the action manager. TCustomizeDlg obtains the window from the form
 * manager, gives it the action manager and then shows it. The lists and buttons send drags as
 * short text entries; TLayoutTree turns these into items and emits Changed, whereupon
 * TFormCustomize reads the whole tree back as a TActionLayout and applies it. In the other
 * direction the manager's Applied signal refills the tree. FFilling and FApplying keep these two
 * directions from triggering each other endlessly.
 */
#include "app/options/CustomForm.h"

#include "app/options/ActnMan.Layout.h"
#include "app/options/ActnManX.h"
#include "foundation/base/Exceptions.h"
#include "ui/controls/FormManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString ItemsMime = QStringLiteral("application/x-morvellant-layout-items");
// This name and the next are list text and keys of FCategories at once, and the category drag
// recognises them by their text.
const QString NoCategory = QStringLiteral("(Keine Kategorie)");
const QString AllActions = QStringLiteral("(Alle Aktionen)");

QString Tr(const char *text)
{
    return QCoreApplication::translate("CustomForm", text);
}

// Works on a copy because remove() changes the string in place: "&Datei" gives "Datei".
QString Stripped(const QString &caption)
{
    return QString(caption).remove(QLatin1Char('&'));
}

// The dragged entries, one a line: "A:<action name>", "S" (a separator) or "M:<caption>" (a new menu).
QMimeData *ItemsMimeData(const QStringList &entries)
{
    // The caller takes ownership of the result. Since the line feed separates the entries, an
    // entry must not contain one itself.
    auto *data = new QMimeData;
    data->setData(ItemsMime, entries.join(QLatin1Char('\n')).toUtf8());
    return data;
}

// A list whose items are dragged as layout entries.
class TDragList : public QListWidget
{
public:
    using TProvider = std::function<QMimeData *(const QList<QListWidgetItem *> &items)>;

    // The provider builds the drag data from the selected items at the moment a drag starts. When
    // it returns null, the view starts no drag.
    TDragList(QWidget *parent, TProvider provider) : QListWidget(parent), FProvider(std::move(provider))
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    QStringList mimeTypes() const override { return {ItemsMime}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override { return FProvider(items); }

private:
    TProvider FProvider;
};

// A button that is dragged instead of clicked.
class TDragButton : public QPushButton
{
public:
    TDragButton(const QString &text, QWidget *parent, std::function<QMimeData *()> provider)
        : QPushButton(text, parent), FProvider(std::move(provider))
    {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Keeps the press position so that mouseMoveEvent can tell a drag from a slightly shaky
        // click.
        FStart = event->position().toPoint();
        QPushButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 3
        // down gives 9 and is not yet a drag.
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - FStart).manhattanLength() < QApplication::startDragDistance())
            return;
        // The drag takes over the mouse, so the button does not see the release and would stay
        // drawn as pressed.
        setDown(false);
        auto *drag = new QDrag(this);
        drag->setMimeData(FProvider());
        // Blocks in its own event loop until the drop. The drag owns the mime data, and the copy
        // action tells the tree to insert something new rather than move something.
        drag->exec(Qt::CopyAction);
    }

private:
    std::function<QMimeData *()> FProvider;
    QPoint FStart;
};

QLabel *Buddy(const QString &text, QWidget *buddy, QWidget *parent)
{
    // With a buddy set, the letter after "&" in the text becomes a keyboard shortcut that focuses
    // the list beside the label.
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}
} // namespace

TCustomizeDlg::TCustomizeDlg(QObject *owner) : QObject(owner)
{}

TCustomizeDlg::~TCustomizeDlg()
{
    // Disconnecting first keeps the destroyed handler from queuing OnClose on an object that is
    // itself going away, so OnClose is not called on this path.
    if (FFormCustomize) {
        disconnect(FFormCustomize, nullptr, this, nullptr);
        delete FFormCustomize;
    }
}

void TCustomizeDlg::SetActionManager(TActionManager *manager)
{
    // An open window is not told of the new manager here; it receives it at the next Show.
    if (FActionManager == manager)
        return;
    // Drops the watch on the previous manager, whose end would otherwise still close a window that
    // works for the new one.
    if (FActionManager)
        disconnect(FActionManager, nullptr, this, nullptr);
    FActionManager = manager;
    // Qt clears QPointers before it emits destroyed. The closing window therefore finds its
    // manager null, and EnterDesignMode leaves the vanishing bars alone.
    if (manager)
        connect(manager, &QObject::destroyed, this, [this] {
            if (FFormCustomize)
                FFormCustomize->close();
        });
}

void TCustomizeDlg::SetStayOnTop(bool value)
{
    FStayOnTop = value;
    if (FFormCustomize) {
        // Changing a window flag hides a visible window, so it has to be shown again. That runs
        // its showEvent, which rebuilds the lists.
        const bool visible = FFormCustomize->isVisible();
        FFormCustomize->setWindowFlag(Qt::WindowStaysOnTopHint, value);
        if (visible)
            FFormCustomize->show();
    }
}

void TCustomizeDlg::Show()
{
    if (!FActionManager)
        throw Exception(Tr("ActionManager muss zuerst zugewiesen werden"));
    TFormManager *manager = TFormManager::Instance();
    if (!FFormCustomize) {
        FFormCustomize =
            qobject_cast<TFormCustomize *>(manager->FormLook(QStringLiteral("Custom")).CreateForm());
        if (!FFormCustomize)
            throw Exception(Tr("Das Fenster \"Custom\" ist nicht als Anpassung registriert"));
        // The window is in its destructor then: what its close sets off (saving the layout, which may
        // fail and report) runs after it.
        connect(FFormCustomize, &QObject::destroyed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (OnClose)
                    OnClose();
            });
        });
    }
    // The manager goes in before the window is shown: a hidden window just stores it and disables
    // the bars, and its showEvent then fills the lists once.
    FFormCustomize->SetActionManager(FActionManager);
    FFormCustomize->setWindowFlag(Qt::WindowStaysOnTopHint, FStayOnTop);
    manager->ShowForm(QStringLiteral("Custom"), QString());
    if (OnShow)
        OnShow();
}

TLayoutTree::TLayoutTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // One filter for the three model signals. Renaming a menu arrives as dataChanged, a drop as
    // rowsInserted, Del as rowsRemoved.
    const auto changed = [this] {
        if (!FFilling)
            emit Changed();
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model(), &QAbstractItemModel::dataChanged, this, changed);
}

// The item belongs to no tree yet, so setting its data emits no model signal; the caller must
// insert it, which also hands over ownership. Layout reads back the roles set here, so both
// methods have to agree on them.
QTreeWidgetItem *TLayoutTree::MakeItem(int kind, const QString &text, const QString &action, int tag)
{
    auto *item = new QTreeWidgetItem;
    item->setData(0, KindRole, kind);
    item->setData(0, ActionRole, action);
    item->setData(0, TagRole, tag);
    item->setText(0, text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Without these flags a drop onto an action or separator is refused and its text cannot be
    // edited. Layout relies on this, as it reads children and text for menus alone.
    if (kind == TLayoutItem::ikMenu)
        flags |= Qt::ItemIsDropEnabled | Qt::ItemIsEditable;
    item->setFlags(flags);
    if (kind == TLayoutItem::ikMenu)
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    else if (kind == TLayoutItem::ikSeparator)
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    return item;
}

void TLayoutTree::Fill(const TActionLayout &layout, const QString &menuBarName,
                       const std::function<QString(const QString &)> &caption)
{
    // Kept beyond this call, because dropMimeData needs it later to name the actions dropped into
    // the tree.
    FCaption = caption;
    FFilling = true;
    clear();
    // A std::function, since the lambda has to call itself for the entries of nested menus.
    const std::function<void(QTreeWidgetItem *, const QList<TLayoutItem> &)> add =
        [&](QTreeWidgetItem *parent, const QList<TLayoutItem> &items) {
            for (const TLayoutItem &entry : items) {
                // A menu shows its raw caption, "&" included, because Layout takes the item's text
                // back as the caption. For an action the text is display only; its name travels in
                // ActionRole.
                const QString text = entry.Kind == TLayoutItem::ikSeparator ? QStringLiteral("-")
                                     : entry.Kind == TLayoutItem::ikMenu    ? entry.Caption
                                                                            : caption(entry.Action);
                QTreeWidgetItem *item = MakeItem(entry.Kind, text, entry.Action, entry.Tag);
                parent->addChild(item);
                add(item, entry.Items);
            }
        };
    for (const TLayoutBar &bar : layout.Bars) {
        auto *top = new QTreeWidgetItem(this);
        // For a bar, ActionRole holds the bar's name instead of an action's; Layout reads it from
        // there.
        top->setData(0, KindRole, BarKind);
        top->setData(0, ActionRole, bar.Name);
        top->setText(0, bar.Name == menuBarName ? Tr("Menüleiste") : Tr("Funktionsleiste"));
        // Neither draggable nor editable: a bar takes items but cannot be moved or renamed itself.
        top->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        QFont bold = font();
        bold.setBold(true);
        top->setFont(0, bold);
        add(top, bar.Items);
    }
    // Opens the bars one level. Menus below them start closed again after each fill, as all items
    // are new.
    expandToDepth(0);
    FFilling = false;
}

TActionLayout TLayoutTree::Layout() const
{
    // Mirrors the recursion in Fill: child order becomes entry order, and a menu brings its own
    // list along. A separator yields just its kind and tag.
    const std::function<QList<TLayoutItem>(const QTreeWidgetItem *)> items =
        [&](const QTreeWidgetItem *parent) {
            QList<TLayoutItem> list;
            for (int i = 0; i < parent->childCount(); ++i) {
                const QTreeWidgetItem *child = parent->child(i);
                TLayoutItem item;
                item.Kind = TLayoutItem::TKind(child->data(0, KindRole).toInt());
                item.Tag = child->data(0, TagRole).toInt();
                if (item.Kind == TLayoutItem::ikAction)
                    item.Action = child->data(0, ActionRole).toString();
                if (item.Kind == TLayoutItem::ikMenu) {
                    item.Caption = child->text(0);
                    item.Items = items(child);
                }
                list.append(item);
            }
            return list;
        };
    TActionLayout layout;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *bar = topLevelItem(i);
        // The tree knows nothing of visibility, so true is a placeholder that ApplyTree replaces
        // with the bar's present state.
        layout.Bars.append({bar->data(0, ActionRole).toString(), true, items(bar)});
    }
    return layout;
}

QStringList TLayoutTree::mimeTypes() const
{
    // Added to the base's type rather than replacing it, so that the tree's own items can still be
    // moved within it.
    return QTreeWidget::mimeTypes() << ItemsMime;
}

Qt::DropActions TLayoutTree::supportedDropActions() const
{
    // Copy is for what comes from the lists and buttons, move for rearranging inside the tree.
    return Qt::CopyAction | Qt::MoveAction;
}

bool TLayoutTree::dropMimeData(QTreeWidgetItem *parent, int index, const QMimeData *data,
                               Qt::DropAction action)
{
    // Data without the entry format comes from moving an item inside the tree, which the base
    // handles.
    if (!data->hasFormat(ItemsMime))
        return QTreeWidget::dropMimeData(parent, index, data, action);
    // Entries go into a bar or a menu, never beside the bars.
    if (!parent)
        return false;
    // Climbs from the drop target to its top-level item, since the target may be a menu several
    // levels down.
    const QTreeWidgetItem *bar = parent;
    while (bar->parent())
        bar = bar->parent();
    // The first bar is taken to be the menu bar, so the layout given to Fill must list it first.
    const bool inToolBar = bar != topLevelItem(0);
    QList<QTreeWidgetItem *> made;
    // Entries that do not fit are skipped one by one: "A:Open", "S" and "M:Neu" dropped on the
    // tool bar insert the action and the separator but no menu.
    for (const QString &entry :
         QString::fromUtf8(data->data(ItemsMime)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("S")) {
            made.append(MakeItem(TLayoutItem::ikSeparator, QStringLiteral("-"), QString(), 0));
        } else if (entry.startsWith(QLatin1String("M:")) && !inToolBar) {
            made.append(MakeItem(TLayoutItem::ikMenu, entry.mid(2), QString(), 0));
        } else if (entry.startsWith(QLatin1String("A:"))) {
            const QString name = entry.mid(2);
            // Before the first Fill there is no caption function, and the plain action name is
            // shown instead.
            made.append(MakeItem(TLayoutItem::ikAction, FCaption ? FCaption(name) : name, name, 0));
        }
    }
    // Nothing usable was in the data, such as a new menu over the tool bar, so the drop is refused
    // and the tree stays unchanged.
    if (made.isEmpty())
        return false;
    // A position outside the children means the end: with three children, both -1 and 7 become 3.
    if (index < 0 || index > parent->childCount())
        index = parent->childCount();
    // Inserted in one call, so a dropped category of many actions is reported as a single
    // insertion.
    parent->insertChildren(index, made);
    parent->setExpanded(true);
    return true;
}

void TLayoutTree::keyPressEvent(QKeyEvent *event)
{
    QTreeWidgetItem *item = currentItem();
    // Bars have no parent and so cannot be deleted. While a caption is being edited, Del belongs
    // to the editor.
    if (event->key() == Qt::Key_Delete && item && item->parent() &&
        state() != QAbstractItemView::EditingState) {
        // Deleting an item takes it out of the tree together with its children; the model reports
        // the removed row, which leads to Changed.
        delete item;
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

TFormCustomize::TFormCustomize(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormCustomize"));
    setWindowTitle(Tr("Anpassen"));
    // Closing frees the window, which sets off the destroyed handler of TCustomizeDlg and empties
    // its pointer, so the next Show creates a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 460);
    auto *layout = new QVBoxLayout(this);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("Tabs"));
    layout->addWidget(FTabs, 1);

    auto *toolbars = new QWidget(FTabs);
    toolbars->setObjectName(QStringLiteral("ToolbarsTab"));
    auto *toolbarsLayout = new QGridLayout(toolbars);
    FActionBarList = new QListWidget(toolbars);
    FActionBarList->setObjectName(QStringLiteral("ActionBarList"));
    toolbarsLayout->addWidget(Buddy(Tr("&Symbolleisten"), FActionBarList, toolbars), 0, 0);
    toolbarsLayout->addWidget(new QLabel(Tr("(Häkchen schaltet Sichtbarkeit um)"), toolbars), 0, 1,
                              Qt::AlignRight);
    toolbarsLayout->addWidget(FActionBarList, 1, 0, 1, 2);
    FResetBtn = new QPushButton(Tr("Z&urücksetzen"), toolbars);
    FResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    toolbarsLayout->addWidget(FResetBtn, 1, 2, Qt::AlignTop);
    FTabs->addTab(toolbars, Tr("Symbolleisten"));

    auto *actions = new QWidget(FTabs);
    actions->setObjectName(QStringLiteral("ActionsTab"));
    auto *actionsLayout = new QVBoxLayout(actions);
    auto *info =
        new QLabel(Tr("Zum Hinzufügen von Aktionen zu Ihrer Anwendung ziehen Sie sie entweder aus der Liste "
                      "Kategorien oder Aktionen auf eine Symbolleiste."),
                   actions);
    info->setObjectName(QStringLiteral("InfoLbl"));
    info->setWordWrap(true);
    actionsLayout->addWidget(info);
    auto *listPanel = new QWidget(actions);
    listPanel->setObjectName(QStringLiteral("ListPanel"));
    auto *lists = new QGridLayout(listPanel);
    lists->setContentsMargins(0, 0, 0, 0);
    // Looks the category up when the drag starts and so uses the state of the last Rebuild. A
    // category of two actions gives two "A:" entries, which land side by side at the drop position
    // and not inside a new menu.
    FCatList = new TDragList(listPanel, [this](const QList<QListWidgetItem *> &items) -> QMimeData * {
        if (items.isEmpty())
            return nullptr;
        const QString category = items.first()->text();
        // The pseudo-categories are no group of their own to place.
        if (category.compare(NoCategory, Qt::CaseInsensitive) == 0 ||
            category.compare(AllActions, Qt::CaseInsensitive) == 0)
            return nullptr;
        QStringList entries;
        for (const QAction *action : FCategories[category])
            entries << QStringLiteral("A:") + action->objectName();
        return ItemsMimeData(entries);
    });
    FCatList->setObjectName(QStringLiteral("CatList"));
    // The caption is no key, so the entry uses the object name that ShowActions stored under
    // UserRole.
    FActionsList = new TDragList(listPanel, [](const QList<QListWidgetItem *> &items) -> QMimeData * {
        QStringList entries;
        for (const QListWidgetItem *item : items)
            entries << QStringLiteral("A:") + item->data(Qt::UserRole).toString();
        return entries.isEmpty() ? nullptr : ItemsMimeData(entries);
    });
    FActionsList->setObjectName(QStringLiteral("ActionsList"));
    FActionsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FLayoutTree = new TLayoutTree(listPanel);
    FLayoutTree->setObjectName(QStringLiteral("LayoutTree"));
    lists->addWidget(Buddy(Tr("&Kategorien:"), FCatList, listPanel), 0, 0);
    lists->addWidget(Buddy(Tr("&Aktionen:"), FActionsList, listPanel), 0, 1);
    lists->addWidget(Buddy(Tr("&Menüs und Symbolleisten:"), FLayoutTree, listPanel), 0, 2);
    lists->addWidget(FCatList, 1, 0);
    lists->addWidget(FActionsList, 1, 1);
    lists->addWidget(FLayoutTree, 1, 2);
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 3);
    lists->setColumnStretch(2, 3);
    actionsLayout->addWidget(listPanel, 1);
    auto *desc = new QGroupBox(Tr("Beschreibung"), actions);
    desc->setObjectName(QStringLiteral("DescGroupBox"));
    auto *descLayout = new QVBoxLayout(desc);
    FHintLbl = new QLabel(desc);
    FHintLbl->setObjectName(QStringLiteral("HintLbl"));
    FHintLbl->setWordWrap(true);
    // Reserves two lines, so that the layout does not jump when a short description is followed by
    // a longer one.
    FHintLbl->setMinimumHeight(FHintLbl->fontMetrics().height() * 2);
    descLayout->addWidget(FHintLbl);
    actionsLayout->addWidget(desc);
    FTabs->addTab(actions, Tr("Aktionen"));

    auto *options = new QWidget(FTabs);
    options->setObjectName(QStringLiteral("OptionsTab"));
    auto *optionsLayout = new QVBoxLayout(options);
    auto *other = new QGroupBox(Tr("Andere"), options);
    auto *otherLayout = new QVBoxLayout(other);
    FLargeIconsChk = new QCheckBox(Tr("&Große Symbole"), other);
    FLargeIconsChk->setObjectName(QStringLiteral("LargeIconsChk"));
    otherLayout->addWidget(FLargeIconsChk);
    optionsLayout->addWidget(other);
    optionsLayout->addStretch(1);
    FTabs->addTab(options, Tr("Optionen"));

    auto *buttons = new QHBoxLayout;
    auto *separator =
        new TDragButton(Tr("Ziehen für das Erstellen von Separatoren"), this, &SeparatorMimeData);
    separator->setObjectName(QStringLiteral("SeparatorBtn"));
    auto *newMenu = new TDragButton(Tr("Ziehen für das Erstellen von Menüs"), this, &NewMenuMimeData);
    newMenu->setObjectName(QStringLiteral("NewMenuBtn"));
    auto *close = new QPushButton(Tr("Schließen"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setDefault(true);
    buttons->addWidget(separator);
    buttons->addWidget(newMenu);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(FCatList, &QListWidget::currentRowChanged, this, &TFormCustomize::ShowActions);
    connect(FActionsList, &QListWidget::currentRowChanged, this, &TFormCustomize::ShowDescription);
    connect(FActionBarList, &QListWidget::itemChanged, this, &TFormCustomize::BarChecked);
    connect(FActionBarList, &QListWidget::currentRowChanged, this,
            [this](int row) { FResetBtn->setEnabled(row >= 0 && FActionManager); });
    connect(FResetBtn, &QPushButton::clicked, this, &TFormCustomize::ResetExecute);
    connect(FLargeIconsChk, &QCheckBox::toggled, this, &TFormCustomize::ApplyTree);
    // A move in the tree is an insertion and a removal: the bars follow once both are done.
    connect(FLayoutTree, &TLayoutTree::Changed, this, [this] {
        // A move queues ApplyTree twice. As each run reads the complete tree, the second just
        // applies the same layout again. Changes that arise while a layout is being applied are
        // not queued.
        if (!FApplying)
            QTimer::singleShot(0, this, &TFormCustomize::ApplyTree);
    });
}

TFormCustomize::~TFormCustomize()
{
    // A window that is deleted directly, as ~TCustomizeDlg does, never gets to closeEvent, and the
    // bars would stay disabled. After a normal close this repeats the call without effect.
    EnterDesignMode(false);
}

QMimeData *TFormCustomize::SeparatorMimeData()
{
    return ItemsMimeData({QStringLiteral("S")});
}

QMimeData *TFormCustomize::NewMenuMimeData()
{
    return ItemsMimeData({QStringLiteral("M:") + Tr("Neues Menü")});
}

void TFormCustomize::SetActionManager(TActionManager *manager)
{
    if (FActionManager == manager)
        return;
    // Has to run while FActionManager still points to the old manager, whose bars would otherwise
    // stay disabled.
    EnterDesignMode(false);
    if (FActionManager)
        disconnect(FActionManager, nullptr, this, nullptr);
    // The lists hold plain pointers to the old manager's actions and must not outlive the switch.
    FCategories.clear();
    FCategoryOrder.clear();
    FActionManager = manager;
    if (!manager)
        return;
    EnterDesignMode(true);
    // A layout applied from elsewhere refills the tree. One that comes from the tree itself is
    // skipped, since a refill would lose the selection and the opened menus.
    connect(manager, &TActionManager::Applied, this, [this] {
        if (!FApplying)
            FillTree();
    });
    // A hidden window waits for showEvent, which rebuilds anyway.
    if (isVisible())
        Rebuild();
}

void TFormCustomize::EnterDesignMode(bool on)
{
    if (!FActionManager)
        return;
    // Sets the state outright instead of counting calls, so repeated calls do no harm and a single
    // call with false ends the mode.
    FActionManager->MenuBar().setEnabled(!on);
    FActionManager->ToolBar().setEnabled(!on);
}

QString TFormCustomize::CategoryOf(const QAction *action) const
{
    // A category set on the action itself wins over its place in the menus.
    const QString own = ActionCategory(action);
    if (!own.isEmpty())
        return own;
    // Without a category of its own, an action belongs to the design's menu that shows it.
    for (const TLayoutBar &bar : FActionManager->DefaultLayout().Bars) {
        for (const TLayoutItem &menu : bar.Items) {
            // Looks through all levels below a top menu, and that top menu gives the name: an
            // action in "&Datei", submenu "Export", belongs to "Datei". One that sits just on a
            // bar, outside any menu, ends up in NoCategory.
            const std::function<bool(const QList<TLayoutItem> &)> shows =
                [&](const QList<TLayoutItem> &items) {
                    return std::any_of(items.begin(), items.end(), [&](const TLayoutItem &item) {
                        return item.Action == action->objectName() || shows(item.Items);
                    });
                };
            if (menu.Kind == TLayoutItem::ikMenu && shows(menu.Items))
                return Stripped(menu.Caption);
        }
    }
    return NoCategory;
}

QStringList TFormCustomize::Categories() const
{
    QStringList categories;
    for (int i = 0; i < FCatList->count(); ++i)
        categories << FCatList->item(i)->text();
    return categories;
}

void TFormCustomize::SelectCategory(int index)
{
    // The row change fills the action list through ShowActions; choosing the row that is already
    // current does nothing.
    FCatList->setCurrentRow(index);
}

void TFormCustomize::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each show, so the lists reflect the manager's actions and layout at that moment.
    Rebuild();
}

void TFormCustomize::closeEvent(QCloseEvent *event)
{
    EnterDesignMode(false);
    QWidget::closeEvent(event);
}

void TFormCustomize::Rebuild()
{
    // Remembered by text, since a category's row can change when the list is built anew.
    const QString selected = FCatList->currentItem() ? FCatList->currentItem()->text() : QString();
    // Emptied before the list widgets: a row change sent while they are cleared then stops at the
    // range check in ShowActions instead of reading old actions.
    FCategories.clear();
    FCategoryOrder.clear();
    FCatList->clear();
    FActionsList->clear();
    if (!FActionManager)
        return;
    FillBarList();
    for (QAction *action : FActionManager->Actions()) {
        const QString category = CategoryOf(action);
        // The test has to come before the next access, which creates the key. It puts the
        // categories in the order in which the actions first name them.
        if (!FCategories.count(category))
            FCategoryOrder.append(category);
        FCategories[category].append(action);
        FCategories[AllActions].append(action);
    }
    // An action may carry this very name as its category; removing it first keeps the entry single
    // and last. It is added even without actions, so the list has at least one row.
    FCategoryOrder.removeAll(AllActions);
    FCategoryOrder.append(AllActions);
    FCatList->addItems(FCategoryOrder);
    // If the former category is gone, indexOf gives -1 and the first row is chosen. Setting the
    // row fills the action list.
    const int index = FCategoryOrder.indexOf(selected);
    FCatList->setCurrentRow(index < 0 ? 0 : index);
    // An unblocked toggle would call ApplyTree before FillTree has run. At the first show the tree
    // is still empty, and a layout without bars would be applied.
    FLargeIconsChk->blockSignals(true);
    FLargeIconsChk->setChecked(FActionManager->Layout().LargeIcons);
    FLargeIconsChk->blockSignals(false);
    FillTree();
}

void TFormCustomize::FillBarList()
{
    // Setting the check states would otherwise reach BarChecked as if the user had clicked. The
    // row change is silenced too, which is why the reset button is updated by hand at the end.
    const QSignalBlocker block(FActionBarList);
    const int selected = FActionBarList->currentRow();
    FActionBarList->clear();
    for (const TLayoutBar &bar : FActionManager->Layout().Bars) {
        const bool isMenu = bar.Name == FActionManager->MenuBar().objectName();
        auto *item = new QListWidgetItem(isMenu ? Tr("Menüleiste") : FActionManager->ToolBar().windowTitle(),
                                         FActionBarList);
        item->setData(Qt::UserRole, bar.Name);
        item->setCheckState(bar.Visible ? Qt::Checked : Qt::Unchecked);
        // The menu bar cannot be hidden.
        if (isMenu)
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    // Keeps the row within the new list: row 5 of a list that now has two entries becomes row 1.
    FActionBarList->setCurrentRow(selected < 0 ? 0 : std::min(selected, FActionBarList->count() - 1));
    FResetBtn->setEnabled(FActionBarList->currentRow() >= 0);
}

void TFormCustomize::FillTree()
{
    if (!FActionManager)
        return;
    const QList<QAction *> actions = FActionManager->Actions();
    // The action list is captured by value because the tree keeps this function for later drops,
    // after this method has returned.
    FLayoutTree->Fill(FActionManager->Layout(), FActionManager->MenuBar().objectName(),
                      [actions](const QString &name) {
                          // A name without a matching action is shown as it is, so such an entry
                          // stays visible in the tree.
                          for (const QAction *action : actions)
                              if (action->objectName() == name)
                                  return Stripped(action->text());
                          return name;
                      });
}

void TFormCustomize::ShowActions(int category)
{
    FActionsList->clear();
    FHintLbl->clear();
    // Row -1 means no selection. The order can also be shorter than the visible list, since
    // SetActionManager empties it without touching the widget.
    if (category < 0 || category >= FCategoryOrder.size())
        return;
    for (const QAction *action : FCategories[FCategoryOrder.at(category)]) {
        const QString caption = action->text().isEmpty() ? action->objectName() : Stripped(action->text());
        auto *item = new QListWidgetItem(action->icon(), caption, FActionsList);
        // The object name identifies the action when it is dragged; the next role holds the text
        // for ShowDescription.
        item->setData(Qt::UserRole, action->objectName());
        item->setData(Qt::UserRole + 1,
                      action->statusTip().isEmpty() ? action->toolTip() : action->statusTip());
        if (!action->shortcut().isEmpty())
            item->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
    }
    // Selecting the first action brings up its description. With no actions the description stays
    // empty, as cleared above.
    FActionsList->setCurrentRow(0);
}

void TFormCustomize::ShowDescription()
{
    // Null after the list was cleared, which empties the description.
    const QListWidgetItem *item = FActionsList->currentItem();
    FHintLbl->setText(item ? item->data(Qt::UserRole + 1).toString() : QString());
}

void TFormCustomize::ApplyTree()
{
    // This may run from a queued call, by which time the manager can be gone.
    if (!FActionManager)
        return;
    TActionLayout layout = FLayoutTree->Layout();
    const TActionLayout present = FActionManager->Layout();
    // Carries over what the tree does not hold: a hidden tool bar comes out of the tree as visible
    // and is set back to hidden here. A bar unknown to the present layout stays visible.
    for (TLayoutBar &bar : layout.Bars)
        if (const TLayoutBar *now = present.Bar(bar.Name))
            bar.Visible = now->Visible;
    layout.LargeIcons = FLargeIconsChk->isChecked();
    // While this is set, the Applied signal does not refill the tree and Changed queues no further
    // run.
    FApplying = true;
    FActionManager->Apply(layout);
    FApplying = false;
}

void TFormCustomize::ResetExecute()
{
    // The bar is addressed by its stored name, since the text in the list is a translated caption
    // or window title.
    const QListWidgetItem *item = FActionBarList->currentItem();
    if (item && FActionManager)
        FActionManager->ResetActionBar(item->data(Qt::UserRole).toString());
}

void TFormCustomize::BarChecked(QListWidgetItem *item)
{
    // itemChanged also reports changes other than a click on the box; the flag rules out the menu
    // bar, whose item is not checkable.
    if (!FActionManager || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    // Acts on the tool bar directly and not through a layout. The item must not be used after the
    // events are processed below, as they may rebuild the list.
    if (item->data(Qt::UserRole).toString() == FActionManager->ToolBar().objectName())
        FActionManager->ToolBar().setVisible(item->checkState() == Qt::Checked);
    // The main window lays itself out anew at once.
    QCoreApplication::processEvents();
}
