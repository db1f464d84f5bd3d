#include "app/options/ActnMan.Layout.h"

#include "app/options/ActnManX.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/SaveWhole.h"

#include <QAction>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {
const char *const StandInProperty = "morvStandIn";
const QString OpenAction = QStringLiteral("FileOpen");

// Indexed by TLayoutItem::TKind, so the order must follow that enum: "Menu" stands at 1 because
// ikMenu is 1. The names are stored in the layout file; renaming one makes files written before
// unreadable.
const char *const KindNames[] = {"Action", "Menu", "Separator"};

TLayoutItem ActionItem(const QAction *action)
{
    return TLayoutItem::MakeAction(action->objectName(), ActionTag(action));
}

// Works down into sub-menus by calling itself. An action that opens a menu is recorded as a menu
// with its caption, even if it has an object name.
QList<TLayoutItem> CaptureActions(const QList<QAction *> &actions)
{
    QList<TLayoutItem> items;
    for (const QAction *action : actions) {
        if (action->isSeparator()) {
            items.append(TLayoutItem::MakeSeparator());
        } else if (const QMenu *menu = action->menu()) {
            items.append(
                TLayoutItem::MakeMenu(action->text(), ActionTag(action), CaptureActions(menu->actions())));
        } else if (const auto *widget = qobject_cast<const QWidgetAction *>(action)) {
            // FillToolBar wraps the "FileOpen" button in a widget action. What is recorded is the
            // button's default action, so that a later ApplyLayout builds the button again; other
            // widgets leave no item.
            if (const auto *button = qobject_cast<const QToolButton *>(widget->defaultWidget()))
                if (button->defaultAction())
                    items.append(ActionItem(button->defaultAction()));
        } else if (!action->objectName().isEmpty()) {
            items.append(ActionItem(action));
        }
    }
    return items;
}

QAction *FindAction(QWidget &window, const QString &name)
{
    for (QAction *action : window.findChildren<QAction *>(name))
        if (!action->property(StandInProperty).toBool() && !action->menu())
            return action;
    return nullptr;
}

QAction *ActionOf(const TLayoutItem &item, QWidget &window, QWidget &container)
{
    if (QAction *action = FindAction(window, item.Action))
        return action;
    auto *standIn = new QAction(item.Action, &container);
    standIn->setObjectName(item.Action);
    standIn->setProperty(StandInProperty, true);
    standIn->setVisible(false);
    SetActionTag(standIn, item.Tag);
    return standIn;
}

void FillMenu(QMenu &menu, const QList<TLayoutItem> &items, QWidget &window)
{
    for (const TLayoutItem &item : items) {
        switch (item.Kind) {
        case TLayoutItem::ikSeparator:
            menu.addSeparator();
            break;
        case TLayoutItem::ikMenu: {
            auto *sub = new QMenu(item.Caption, &menu);
            SetActionTag(sub->menuAction(), item.Tag);
            FillMenu(*sub, item.Items, window);
            menu.addMenu(sub);
            break;
        }
        case TLayoutItem::ikAction:
            menu.addAction(ActionOf(item, window, menu));
            break;
        }
    }
}

void ClearMenuBar(QMenuBar &menuBar)
{
    // The list is copied before clear, since afterwards the bar no longer knows which menus it
    // showed.
    const QList<QAction *> actions = menuBar.actions();
    menuBar.clear();
    // Only menus that the bar owns are deleted; a menu with another parent is merely taken off the
    // bar.
    for (QAction *action : actions)
        if (action->menu() && action->menu()->parent() == &menuBar)
            delete action->menu();
    for (QAction *standIn : menuBar.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (standIn->property(StandInProperty).toBool())
            delete standIn;
}

void ClearToolBar(QToolBar &toolBar)
{
    // The loop runs over a copy of the list, so an action may be deleted on the way. Deleting the
    // widget action of a "FileOpen" button also deletes the button and its drop-down menu.
    for (QAction *action : toolBar.actions())
        if ((qobject_cast<QWidgetAction *>(action) && action->parent() == &toolBar) ||
            action->property(StandInProperty).toBool())
            delete action;
    // The remaining actions are only taken off the bar; those of the window live on and can be
    // placed again.
    toolBar.clear();
}

// Menu items have no form on the tool bar and are skipped.
void FillToolBar(QToolBar &toolBar, const QList<TLayoutItem> &items, QWidget &window)
{
    for (const TLayoutItem &item : items) {
        if (item.Kind == TLayoutItem::ikSeparator) {
            toolBar.addSeparator();
        } else if (item.Kind == TLayoutItem::ikAction && item.Action == OpenAction) {
            auto *button = new QToolButton(&toolBar);
            button->setDefaultAction(ActionOf(item, window, toolBar));
            // The menu starts empty; OpenButtonMenus hands it out to be filled. As a child of the
            // button it lives no longer than the button does.
            button->setMenu(new QMenu(button));
            button->setPopupMode(QToolButton::MenuButtonPopup);
            toolBar.addWidget(button);
        } else if (item.Kind == TLayoutItem::ikAction) {
            toolBar.addAction(ActionOf(item, window, toolBar));
        }
    }
}

// Writes just the keys that the kind needs. A tag of 0 is left out, and the reader then keeps the
// default 0 of TLayoutItem, so the item comes back equal.
QCborArray ItemsToCbor(const QList<TLayoutItem> &items)
{
    QCborArray array;
    for (const TLayoutItem &item : items) {
        QCborMap map;
        map[QStringLiteral("Kind")] = QString::fromLatin1(KindNames[item.Kind]);
        if (item.Kind == TLayoutItem::ikAction)
            map[QStringLiteral("Action")] = item.Action;
        if (item.Kind == TLayoutItem::ikMenu) {
            map[QStringLiteral("Caption")] = item.Caption;
            map[QStringLiteral("Items")] = ItemsToCbor(item.Items);
        }
        if (item.Tag != 0)
            map[QStringLiteral("Tag")] = item.Tag;
        array.append(map);
    }
    return array;
}

QCborMap ToCbor(const TActionLayout &layout)
{
    QCborMap map;
    map[QStringLiteral("Tag")] = layout.Tag;
    map[QStringLiteral("LargeIcons")] = layout.LargeIcons;
    QCborArray bars;
    for (const TLayoutBar &bar : layout.Bars) {
        QCborMap entry;
        entry[QStringLiteral("Name")] = bar.Name;
        entry[QStringLiteral("Visible")] = bar.Visible;
        entry[QStringLiteral("Items")] = ItemsToCbor(bar.Items);
        bars.append(entry);
    }
    map[QStringLiteral("Bars")] = bars;
    return map;
}

// What a stored layout holds is checked entry by entry; the first entry that is not what the program
// writes makes the whole file unusable.
class TLayoutReader
{
public:
    explicit TLayoutReader(const QString &fileName) : FFileName(fileName) {}

    // Any integer is accepted as the layout's tag; comparing it with OwnTag is left to the caller.
    // A missing key yields an undefined value, which fails the type check of its reader method, so
    // these keys are all required.
    TActionLayout Read(const QCborValue &root)
    {
        const QCborMap map = Map(root);
        TActionLayout layout;
        layout.Tag = int(Integer(map, "Tag"));
        layout.LargeIcons = Bool(map, "LargeIcons");
        for (const QCborValue &value : Array(map.value(QStringLiteral("Bars")))) {
            const QCborMap entry = Map(value);
            TLayoutBar bar;
            bar.Name = Text(entry, "Name");
            bar.Visible = Bool(entry, "Visible");
            bar.Items = Items(entry.value(QStringLiteral("Items")), 0);
            layout.Bars.append(bar);
        }
        return layout;
    }

    // Deeper menus than any the program makes are not a layout.
    static constexpr int MaxDepth = 8;

    QList<TLayoutItem> Items(const QCborValue &value, int depth)
    {
        // A bar's own items have depth 0 and each menu adds one. Eight menus inside one another
        // reach depth 8 and pass; a ninth is refused, even when empty. This also bounds the
        // recursion on a damaged file.
        if (depth > MaxDepth)
            Fail();
        QList<TLayoutItem> items;
        for (const QCborValue &element : Array(value)) {
            const QCborMap map = Map(element);
            TLayoutItem item;
            const QString kind = Text(map, "Kind");
            const auto found = std::find_if(std::begin(KindNames), std::end(KindNames),
                                            [&](const char *name) { return kind == QLatin1String(name); });
            if (found == std::end(KindNames))
                Fail();
            // The position in KindNames is the enum value: "Separator" is found at 2 and gives
            // ikSeparator. Fail does not return, so found points at a real entry here.
            item.Kind = TLayoutItem::TKind(found - std::begin(KindNames));
            if (map.contains(QStringLiteral("Tag")))
                item.Tag = int(Integer(map, "Tag"));
            if (item.Kind == TLayoutItem::ikAction)
                item.Action = Text(map, "Action");
            if (item.Kind == TLayoutItem::ikMenu) {
                item.Caption = Text(map, "Caption");
                item.Items = Items(map.value(QStringLiteral("Items")), depth + 1);
            }
            items.append(item);
        }
        return items;
    }
    QCborMap Map(const QCborValue &value)
    {
        if (!value.isMap())
            Fail();
        return value.toMap();
    }
    QCborArray Array(const QCborValue &value)
    {
        if (!value.isArray())
            Fail();
        return value.toArray();
    }
    QString Text(const QCborMap &map, const char *key)
    {
        const QCborValue value = map.value(QLatin1String(key));
        if (!value.isString())
            Fail();
        return value.toString();
    }
    qint64 Integer(const QCborMap &map, const char *key)
    {
        const QCborValue value = map.value(QLatin1String(key));
        // The range check lets callers cast to int without losing digits: 2147483647 passes,
        // 2147483648 fails.
        if (!value.isInteger() || value.toInteger() < INT_MIN || value.toInteger() > INT_MAX)
            Fail();
        return value.toInteger();
    }
    bool Bool(const QCborMap &map, const char *key)
    {
        const QCborValue value = map.value(QLatin1String(key));
        if (!value.isBool())
            Fail();
        return value.toBool();
    }

public:
    // Public because ReadLayout also calls it when the bytes are not CBOR at all, so both kinds of
    // damage give the same message.
    [[noreturn]] void Fail()
    {
        throw EReadError(
            QCoreApplication::translate("ActnMan.Layout", "Die Menüanpassungen in \"%1\" sind beschädigt")
                .arg(FFileName));
    }

private:
    QString FFileName;
};

void Write(const QByteArray &data, const QString &fileName)
{
    // SaveWhole answers with the error text on failure and with nothing on success.
    if (const auto error = SaveWhole(fileName, data))
        throw EWriteError(
            QCoreApplication::translate("ActnMan.Layout",
                                        "Die Menüanpassungen können nicht in \"%1\" geschrieben werden: %2")
                .arg(fileName, *error));
}
} // namespace

// Spelled out: a list of the item type itself has no comparison while the type is being defined.
template <class T>
bool SameLists(const QList<T> &a, const QList<T> &b)
{
    // With both ends given, std::equal compares the lengths too, so a list is not equal to a
    // longer one that starts with it.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool TLayoutItem::operator==(const TLayoutItem &other) const
{
    return Kind == other.Kind && Action == other.Action && Caption == other.Caption && Tag == other.Tag &&
           SameLists(Items, other.Items);
}

bool TLayoutBar::operator==(const TLayoutBar &other) const
{
    return Name == other.Name && Visible == other.Visible && SameLists(Items, other.Items);
}

// The tag counts as well: a layout just captured has tag 0 and differs from one marked with
// OwnTag, even if the bars are alike.
bool TActionLayout::operator==(const TActionLayout &other) const
{
    return Tag == other.Tag && LargeIcons == other.LargeIcons && SameLists(Bars, other.Bars);
}

// The bars must already be filled as designed, since what they show at this moment becomes the
// default for ResetActionBar and Actions. The window owns the manager as its parent.
TActionManager::TActionManager(QWidget &window, QMenuBar &menuBar, QToolBar &toolBar)
    : QObject(&window), FWindow(window), FMenuBar(menuBar), FToolBar(toolBar),
      FDefault(CaptureLayout(menuBar, toolBar))
{}

QList<QAction *> TActionManager::Actions() const
{
    // The window's own actions, and those of its parts that its design places on the bars (the
    // charts'); the private actions of child widgets (a file dialog's) are not the user's to place.
    QStringList designed;
    // A std::function, because the lambda has to call itself for the items of menus.
    const std::function<void(const QList<TLayoutItem> &)> collect = [&](const QList<TLayoutItem> &items) {
        for (const TLayoutItem &item : items) {
            if (item.Kind == TLayoutItem::ikAction)
                designed << item.Action;
            collect(item.Items);
        }
    };
    for (const TLayoutBar &bar : FDefault.Bars)
        collect(bar.Items);
    QList<QAction *> actions;
    for (QAction *action : FWindow.findChildren<QAction *>()) {
        if (action->objectName().isEmpty() || action->menu() || action->isSeparator() ||
            action->property(StandInProperty).toBool())
            continue;
        // The names come from the default layout, not the present one, so an action the user has
        // taken off the bars is still offered.
        if (action->parent() == &FWindow || designed.contains(action->objectName()))
            actions.append(action);
    }
    return actions;
}

// The menus made before are gone when Applied is emitted, so a receiver that keeps pointers from
// OpenButtonMenus has to fetch them again.
void TActionManager::Apply(const TActionLayout &layout)
{
    ApplyLayout(layout, FWindow, FMenuBar, FToolBar);
    emit Applied();
}

// Restores only the items; the bar's visibility and the icon size stay as they are. Both bars are
// rebuilt all the same. For an unknown name nothing changes and Applied is not emitted.
void TActionManager::ResetActionBar(const QString &name)
{
    TActionLayout layout = Layout();
    TLayoutBar *bar = layout.Bar(name);
    const TLayoutBar *original = FDefault.Bar(name);
    if (!bar || !original)
        return;
    bar->Items = original->Items;
    Apply(layout);
}

const TLayoutBar *TActionLayout::Bar(const QString &name) const
{
    return const_cast<TActionLayout *>(this)->Bar(name);
}

// The pointer leads into Bars and holds only until that list is changed or the layout goes.
TLayoutBar *TActionLayout::Bar(const QString &name)
{
    for (TLayoutBar &bar : Bars)
        if (bar.Name == name)
            return &bar;
    return nullptr;
}

// Leaves the layout's tag at 0; whoever stores the layout sets the mark.
TActionLayout CaptureLayout(const QMenuBar &menuBar, const QToolBar &toolBar)
{
    TActionLayout layout;
    // Judged by size alone: 24 pixels still count as small, 32 as large.
    layout.LargeIcons = toolBar.iconSize().height() > 24;
    layout.Bars.append({menuBar.objectName(), true, CaptureActions(menuBar.actions())});
    // isHidden rather than isVisible: before the window is shown, isVisible would be false for a
    // bar that is not hidden.
    layout.Bars.append({toolBar.objectName(), !toolBar.isHidden(), CaptureActions(toolBar.actions())});
    return layout;
}

void ApplyLayout(const TActionLayout &layout, QWidget &window, QMenuBar &menuBar, QToolBar &toolBar)
{
    // Both bars are emptied first, so a bar that the layout does not name stays empty. Entries
    // with unknown bar names are passed over.
    ClearMenuBar(menuBar);
    ClearToolBar(toolBar);
    for (const TLayoutBar &bar : layout.Bars) {
        if (bar.Name == menuBar.objectName()) {
            // Separators at the top level of the menu bar are skipped, and so is the stored
            // visibility of this bar.
            for (const TLayoutItem &item : bar.Items) {
                if (item.Kind == TLayoutItem::ikMenu) {
                    auto *menu = new QMenu(item.Caption, &menuBar);
                    SetActionTag(menu->menuAction(), item.Tag);
                    FillMenu(*menu, item.Items, window);
                    menuBar.addMenu(menu);
                } else if (item.Kind == TLayoutItem::ikAction) {
                    menuBar.addAction(ActionOf(item, window, menuBar));
                }
            }
        } else if (bar.Name == toolBar.objectName()) {
            FillToolBar(toolBar, bar.Items, window);
            toolBar.setVisible(bar.Visible);
        }
    }
    const int icon = toolBar.style()->pixelMetric(layout.LargeIcons ? QStyle::PM_LargeIconSize
                                                                    : QStyle::PM_ToolBarIconSize);
    toolBar.setIconSize(QSize(icon, icon));
}

QList<QWidget *> OpenButtonMenus(const QToolBar &toolBar)
{
    QList<QWidget *> menus;
    // Tool buttons that the bar makes itself for ordinary actions are found here too; the tests
    // for a menu and for the action's name leave them out.
    for (const QToolButton *button : toolBar.findChildren<QToolButton *>())
        if (button->menu() && button->defaultAction() && button->defaultAction()->objectName() == OpenAction)
            menus.append(button->menu());
    return menus;
}

void WriteLayout(const TActionLayout &layout, const QString &fileName)
{
    Write(ToCbor(layout).toCborValue().toCbor(), fileName);
}

TActionLayout ReadLayout(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(
            QCoreApplication::translate("ActnMan.Layout",
                                        "Die Menüanpassungen in \"%1\" können nicht gelesen werden: %2")
                .arg(fileName, file.errorString()));
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(file.readAll(), &error);
    TLayoutReader reader(fileName);
    // An empty or cut-off file ends here; well-formed CBOR with the wrong content is refused by
    // Read.
    if (error.error != QCborError::NoError)
        reader.Fail();
    return reader.Read(root);
}

// Uses the same map as the binary file, so both show the same keys. ReadLayout takes only the CBOR
// form.
void WriteLayoutText(const TActionLayout &layout, const QString &fileName)
{
    Write(QJsonDocument(ToCbor(layout).toJsonObject()).toJson(), fileName);
}
