// A library that a program test preloads into the real program: the hands of its user on the windows that
// the automation server does not reach, the trees of the database windows with their context menus and the
// property lists. The test appends steps to the file MORV_HANDS names, one a line, fields separated by tabs;
// each is done with input events through the window system, as a user's mouse and keyboard make them, and
// answered in the file's ".done" sibling with "ok" or "error: " and why, one line per step.
//   menu    WINDOW  NODE  ACTION  NAME [PICTURE]  right-clicks the tree's node of that text, chooses the
//                                                  menu's action of that text and names the new record
//                                                  (an empty name: nothing is typed, for an action that
//                                                  makes no record; the picture, when given, shows the
//                                                  window with the open menu)
//   choose  WINDOW  MENU  ACTION                   clicks the window's menu bar's menu of that title and its
//                                                  action of that text (both without the accelerator's &)
//   click   WINDOW  NODE                           clicks the tree's node of that text
//   double  WINDOW  LIST  TEXT                     double-clicks the row of the list (a view of that object
//                                                  name) that shows the text in one of its cells
//   drag    WINDOW  SPLITTER  PIXELS               drags the splitter's first handle that many pixels to
//                                                  the right (left for a negative number)
//   press   WINDOW  BUTTON                         clicks the window's button of that object name, or else
//                                                  its push button of that caption (without the
//                                                  accelerator's &), once no other window's dialog blocks
//                                                  it; an error while it is disabled or hidden (a button
//                                                  that asks first answers when its question does)
//   edit    WINDOW  ROW  TEXT                      types the text into the property list's row (its line
//                                                  edit or its list of choices that takes a text)
//   pick    WINDOW  ROW  ITEM                      chooses the item of the property list's row's list
//   nodes   WINDOW                                 answers "ok: " and the texts of the tree's top level
//                                                  as they stand, separated by "|"
//   size    WINDOW  CONTROL                        answers "ok: " and the control's width and height as
//                                                  they stand, "WIDTHxHEIGHT"
//   state   WINDOW                                 answers "ok: minimised" while the program knows the
//                                                  window minimised, else "ok: shown"
//   picture WINDOW  FILE                           keeps the window as it shows now (PNG)
//   look    WINDOW  CONTROL  FILE                  writes what the control shows into the file as its
//                                                  user reads it: a label's text, a grid's cells (a
//                                                  line a row, cells separated by tabs), a list's
//                                                  column captions and then its rows
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString &why)
{
    throw std::runtime_error(why.toStdString());
}

QWidget &Window(const QString &name)
{
    QStringList open;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (widget->objectName() == name)
            return *widget;
        open << widget->objectName();
    }
    Fail(QStringLiteral("no window %1 (open: %2)").arg(name, open.join(QStringLiteral(", "))));
}

QTreeView &View(QWidget &window, const QString &name)
{
    auto *view = window.findChild<QTreeView *>(name);
    if (!view)
        Fail(QStringLiteral("no list %1").arg(name));
    return *view;
}

// The first index of that text, breadth first; every item on the way is expanded, since a tree loads the
// children of a node when it opens.
QModelIndex Find(QTreeView &view, const QString &text)
{
    for (int round = 0; round < 3; ++round) {
        std::deque<QModelIndex> queue{QModelIndex()};
        while (!queue.empty()) {
            const QModelIndex parent = queue.front();
            queue.pop_front();
            if (parent.isValid() && !view.isExpanded(parent)) {
                view.expand(parent);
                QTest::qWait(20);
            }
            const QAbstractItemModel &model = *view.model();
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                if (index.data().toString() == text)
                    return index;
                queue.push_back(index);
            }
        }
        QTest::qWait(200);
    }
    Fail(QStringLiteral("no node %1").arg(text));
}

void Click(QWidget &window, QTreeView &view, const QModelIndex &index, Qt::MouseButton button)
{
    view.scrollTo(index);
    QTest::qWait(20);
    const QPoint at = view.viewport()->mapTo(&window, view.visualRect(index).center());
    QTest::mouseClick(window.windowHandle(), button, {}, at);
}

template <class T>
T &Focused(const QString &what)
{
    T *widget = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (widget = qobject_cast<T *>(QApplication::focusWidget())) != nullptr; }))
        Fail(QStringLiteral("no %1").arg(what));
    return *widget;
}

// The editor that has the focus: a line edit, or a list of choices that takes a typed text as well (its
// line edit gets the keys the list gets).
QWidget &Editor()
{
    QWidget *editor = nullptr;
    if (!QTest::qWaitFor([&] {
            editor = QApplication::focusWidget();
            auto *choices = qobject_cast<QComboBox *>(editor);
            return qobject_cast<QLineEdit *>(editor) || (choices && choices->lineEdit());
        }))
        Fail(QStringLiteral("no editor"));
    return *editor;
}

void Type(const QString &text)
{
    QWidget &editor = Editor();
    auto *choices = qobject_cast<QComboBox *>(&editor);
    (choices ? choices->lineEdit() : qobject_cast<QLineEdit *>(&editor))->selectAll();
    // One key event a character with its text: QTest's key clicks know only ASCII, and names hold umlauts.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&editor, &release);
    }
    QTest::keyClick(&editor, Qt::Key_Return);
}

void Menu(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    QTreeView &tree = View(window, QStringLiteral("TreeView"));
    Click(window, tree, Find(tree, step.value(2)), Qt::RightButton);
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }))
        Fail(QStringLiteral("no menu at %1").arg(step.value(2)));
    QStringList texts;
    for (QAction *action : menu->actions()) {
        texts << action->text();
        if (action->text() != step.value(3))
            continue;
        if (!step.value(5).isEmpty()) {
            QPixmap picture = window.grab();
            QPainter painter(&picture);
            painter.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
            painter.end();
            picture.save(step.value(5));
        }
        // An action that asks first answers when its question does: the click returns then.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        if (!step.value(4).isEmpty())
            Type(step.value(4));
        return;
    }
    menu->close();
    Fail(QStringLiteral("no action %1 in %2").arg(step.value(3), texts.join(u',')));
}

QString Plain(const QString &caption)
{
    return QString(caption).remove(u'&');
}

// The window's menu, opened by a click on its title in the menu bar, then the click on the action.
void Choose(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    auto *main = qobject_cast<QMainWindow *>(&window);
    QMenuBar *bar = main ? main->menuBar() : nullptr;
    if (!bar)
        Fail(QStringLiteral("no menu bar in %1").arg(step.value(1)));
    QAction *title = nullptr;
    for (QAction *action : bar->actions())
        if (action->menu() && Plain(action->text()) == step.value(2))
            title = action;
    if (!title)
        Fail(QStringLiteral("no menu %1").arg(step.value(2)));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu *menu = title->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        Fail(QStringLiteral("menu %1 does not open").arg(step.value(2)));
    for (QAction *action : menu->actions())
        if (Plain(action->text()) == step.value(3)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    menu->close();
    Fail(QStringLiteral("no action %1 in %2").arg(step.value(3), step.value(2)));
}

void Row(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    QTreeView &list = View(window, QStringLiteral("ListView"));
    const QAbstractItemModel &model = *list.model();
    QModelIndex cell;
    for (int row = 0; row < model.rowCount() && !cell.isValid(); ++row)
        if (model.index(row, 0).data().toString() == step.value(2))
            cell = model.index(row, 1);
    if (!cell.isValid())
        Fail(QStringLiteral("no row %1").arg(step.value(2)));
    list.scrollTo(cell);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
    if (step.value(0) == QLatin1String("edit")) {
        Type(step.value(3));
        return;
    }
    auto &choices = Focused<QListWidget>(QStringLiteral("list at %1").arg(step.value(2)));
    const QList<QListWidgetItem *> found = choices.findItems(step.value(3), Qt::MatchExactly);
    if (found.size() != 1)
        Fail(QStringLiteral("no item %1 at %2").arg(step.value(3), step.value(2)));
    choices.scrollToItem(found.first());
    QTest::mouseClick(choices.viewport(), Qt::LeftButton, {}, choices.visualItemRect(found.first()).center());
}

void Press(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    // A button by its object name, or else by its caption as the user reads it.
    QAbstractButton *button = window.findChild<QAbstractButton *>(step.value(2));
    QStringList captions;
    for (QPushButton *candidate : window.findChildren<QPushButton *>()) {
        if (button)
            break;
        const QString caption = Plain(candidate->text());
        if (caption == step.value(2))
            button = candidate;
        else
            captions << caption;
    }
    if (!button)
        Fail(QStringLiteral("no button %1 (there are %2)").arg(step.value(2), captions.join(u',')));
    if (!button->isVisible() || !button->isEnabled())
        Fail(QStringLiteral("button %1 is not there to press").arg(step.value(2)));
    // Under another window's modal dialog (the start screen, at first) the window takes no click: its
    // user waits for it to go.
    QWidget *modal = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                modal = QApplication::activeModalWidget();
                return !modal || modal == &window;
            },
            30000))
        Fail(QStringLiteral("%1 is blocked by %2").arg(step.value(1), modal->objectName()));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      button->mapTo(&window, button->rect().center()));
}

void DoubleClick(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    QTreeView &list = View(window, step.value(2));
    const QAbstractItemModel &model = *list.model();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            if (cell.data().toString() != step.value(3))
                continue;
            list.scrollTo(cell);
            QTest::qWait(20);
            const QPoint at = list.viewport()->mapTo(&window, list.visualRect(cell).center());
            QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
            return;
        }
    Fail(QStringLiteral("no row %1 in %2").arg(step.value(3), step.value(2)));
}

void Drag(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    auto *splitter = window.findChild<QSplitter *>(step.value(2));
    if (!splitter || splitter->count() < 2)
        Fail(QStringLiteral("no splitter %1").arg(step.value(2)));
    const QSplitterHandle &handle = *splitter->handle(1);
    const QPoint from = handle.mapTo(&window, handle.rect().center());
    const QPoint to = from + QPoint(step.value(3).toInt(), 0);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, from);
    // A hand moves in steps, each of which the splitter follows.
    for (int part = 1; part <= 4; ++part)
        QTest::mouseMove(window.windowHandle(), from + (to - from) * part / 4, 20);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, to, 20);
}

QString TopNodes(const QStringList &step)
{
    const QAbstractItemModel &model = *View(Window(step.value(1)), QStringLiteral("TreeView")).model();
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString();
    return QStringLiteral("ok: ") + texts.join(u'|');
}

void Look(const QStringList &step)
{
    QWidget &window = Window(step.value(1));
    auto *control = window.findChild<QWidget *>(step.value(2));
    if (!control || !control->isVisible())
        Fail(QStringLiteral("no control %1 in view").arg(step.value(2)));
    QStringList lines;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        lines << label->text();
    } else if (auto *grid = qobject_cast<QTableWidget *>(control)) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
            lines << cells.join(u'\t');
        }
    } else if (auto *list = qobject_cast<QTreeView *>(control)) {
        const QAbstractItemModel &model = *list->model();
        QStringList header;
        for (int column = 0; column < model.columnCount(); ++column)
            header << model.headerData(column, Qt::Horizontal).toString();
        lines << header.join(u'\t');
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            lines << cells.join(u'\t');
        }
    } else {
        Fail(QStringLiteral("%1 shows nothing to read").arg(step.value(2)));
    }
    QFile file(step.value(3));
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join(u'\n') + u'\n').toUtf8()) < 0)
        Fail(QStringLiteral("%1 not written").arg(step.value(3)));
}

// The answer to a step: "ok", or what the step reads.
QString Do(const QStringList &step)
{
    const QString &kind = step.value(0);
    if (kind == QLatin1String("nodes"))
        return TopNodes(step);
    if (kind == QLatin1String("size")) {
        const auto *control = Window(step.value(1)).findChild<QWidget *>(step.value(2));
        if (!control)
            Fail(QStringLiteral("no control %1").arg(step.value(2)));
        return QStringLiteral("ok: %1x%2").arg(control->width()).arg(control->height());
    }
    if (kind == QLatin1String("state"))
        return Window(step.value(1)).isMinimized() ? QStringLiteral("ok: minimised")
                                                   : QStringLiteral("ok: shown");
    if (kind == QLatin1String("menu")) {
        Menu(step);
    } else if (kind == QLatin1String("choose")) {
        Choose(step);
    } else if (kind == QLatin1String("click")) {
        QWidget &window = Window(step.value(1));
        QTreeView &tree = View(window, QStringLiteral("TreeView"));
        Click(window, tree, Find(tree, step.value(2)), Qt::LeftButton);
    } else if (kind == QLatin1String("double")) {
        DoubleClick(step);
    } else if (kind == QLatin1String("drag")) {
        Drag(step);
    } else if (kind == QLatin1String("press")) {
        Press(step);
    } else if (kind == QLatin1String("edit") || kind == QLatin1String("pick")) {
        Row(step);
    } else if (kind == QLatin1String("look")) {
        Look(step);
    } else if (kind == QLatin1String("picture")) {
        if (!Window(step.value(1)).grab().save(step.value(2)))
            Fail(QStringLiteral("%1 not written").arg(step.value(2)));
    } else {
        Fail(QStringLiteral("unknown step %1").arg(kind));
    }
    // The program's answer to the input (a record written, a list loaded) comes on the next turns.
    QTest::qWait(100);
    return QStringLiteral("ok");
}

// Does the next step the test has written, one at a time: a step's own waits turn the event loop.
void Poll(const QString &steps)
{
    static int done = 0;
    static bool busy = false;
    if (busy)
        return;
    QFile file(steps);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() <= done + 1)
        return;
    busy = true;
    QString answer;
    try {
        answer = Do(QString::fromUtf8(lines[done]).split(u'\t'));
    } catch (const std::exception &error) {
        answer = QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
    ++done;
    QFile out(steps + QStringLiteral(".done"));
    if (out.open(QIODevice::Append))
        out.write((answer + u'\n').toUtf8());
    busy = false;
}

void Start()
{
    const QString steps = qEnvironmentVariable("MORV_HANDS");
    if (steps.isEmpty())
        return;
    // The program's own children (the web engine's processes) are no one's hands.
    qunsetenv("LD_PRELOAD");
    qunsetenv("MORV_HANDS");
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [steps] { Poll(steps); });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
