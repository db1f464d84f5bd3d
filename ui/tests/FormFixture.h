/*
 * Gives form tests a running form manager over temporary registry hives and a way to compare what
 * it stores. FormFixture creates the manager and main window before each test and frees both
 * afterwards. Its static helpers plant raw values below RegPath and turn stored ones into text, so
 * that expected and actual values compare as plain strings. TLookForm and TFrameNotes supply named
 * controls with known starting values, and TNoticeLog records notices by filtering the events on
 * their way to a receiver.
 */
#pragma once

#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtEndian>

#include <gtest/gtest.h>

// Notes the start and language notices an object receives.
class TNoticeLog : public QObject
{
public:
    // Watching the application object notes the notices of every object.
    explicit TNoticeLog(QObject *watched) { watched->installEventFilter(this); }
    // Grows in step with Receivers: index i means the same notice in both lists, so whoever
    // appends to one must append to the other.
    QStringList Commands;
    // The receiver of each command, in the same order.
    QList<const QObject *> Receivers;
    // The receiver of a language notice is not kept. A test that has to tell receivers apart gives
    // each object a log of its own.
    QList<quint32> Locales;
    // Runs on each start notice, before it is noted.
    std::function<void()> OnNotice;

    // Compares addresses without dereferencing them, so the log may still hold receivers that have
    // been destroyed since.
    QStringList CommandsTo(const QObject *receiver) const
    {
        QStringList commands;
        for (qsizetype i = 0; i < Commands.size(); ++i)
            if (Receivers[i] == receiver)
                commands << Commands[i];
        return commands;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == TStartNotice::EventType) {
            if (OnNotice)
                OnNotice();
            // Read from the event after OnNotice has run. The notice therefore has to carry its
            // own command, as the callback may have removed the form's registration.
            Commands << static_cast<TStartNotice *>(event)->Command;
            Receivers << receiver;
        } else if (event->type() == TLanguageNotice::EventType) {
            Locales << static_cast<TLanguageNotice *>(event)->Locale;
        }
        // Returning false lets the event go on to its receiver; true would swallow the notice.
        return false;
    }
};

// A frame with a list view of its own.
class TFrameNotes : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameNotes(QWidget *parent) : TFrame(parent)
    {
        auto *layout = new QVBoxLayout(this);
        View = new QTreeView(this);
        View->setObjectName(QStringLiteral("NoteList"));
        // The columns must exist before resizeSection, as a header without a model has no sections
        // to size. The view owns the model.
        auto *model = new QStandardItemModel(0, 2, View);
        View->setModel(model);
        View->header()->resizeSection(0, 90);
        layout->addWidget(View);
    }
    QTreeView *View;
};

// A form with one control of every kind that has a look: a list view, a grid, a splitter, a page
// control, a tab control, two check actions and an exclusive group of three.
class TLookForm : public QMainWindow
{
public:
    explicit TLookForm(QWidget *owner = nullptr) : QMainWindow(owner)
    {
        setObjectName(QStringLiteral("LookForm"));
        resize(500, 400);
        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        Splitter = new QSplitter(Qt::Horizontal, central);
        Splitter->setObjectName(QStringLiteral("Splitter"));
        List = new QTreeView(Splitter);
        List->setObjectName(QStringLiteral("List"));
        List->setModel(new QStandardItemModel(0, 3, List));
        for (int i = 0; i < 3; ++i)
            List->header()->resizeSection(i, 60);
        Grid = new QTableWidget(2, 2, Splitter);
        Grid->setObjectName(QStringLiteral("Grid"));
        // Both views are already children of the splitter. Adding them again in this order makes
        // List pane 0 and Grid pane 1, the order in which setSizes counts.
        Splitter->addWidget(List);
        Splitter->addWidget(Grid);
        layout->addWidget(Splitter);
        Pages = new QTabWidget(central);
        Pages->setObjectName(QStringLiteral("Pages"));
        for (const char *page : {"Eins", "Zwei", "Drei"})
            Pages->addTab(new QWidget(Pages), QString::fromLatin1(page));
        layout->addWidget(Pages);
        Tabs = new QTabBar(central);
        Tabs->setObjectName(QStringLiteral("Tabs"));
        for (const char *tab : {"A", "B"})
            Tabs->addTab(QString::fromLatin1(tab));
        layout->addWidget(Tabs);
        setCentralWidget(central);

        GridLines = Checkable(QStringLiteral("ActionGrid"));
        Ruler = Checkable(QStringLiteral("ActionRuler"));
        Ruler->setChecked(true);
        // A QActionGroup is exclusive by default: checking one action unchecks the others, so an
        // index is enough to describe the group.
        auto *group = new QActionGroup(this);
        for (const char *name : {"ActionSmall", "ActionMedium", "ActionLarge"}) {
            Radio << Checkable(QString::fromLatin1(name));
            group->addAction(Radio.back());
        }
        Radio.front()->setChecked(true);
        // The signal triggered comes from trigger() or a click, not from setChecked(). The count
        // therefore tells a restored check state from an action that was run.
        for (QAction *action : findChildren<QAction *>())
            connect(action, &QAction::triggered, this, [this] { ++Triggered; });
    }

    QSplitter *Splitter;
    QTreeView *List;
    QTableWidget *Grid;
    QTabWidget *Pages;
    QTabBar *Tabs;
    QAction *GridLines;
    QAction *Ruler;
    QList<QAction *> Radio;
    int Triggered = 0;

private:
    QAction *Checkable(const QString &name)
    {
        auto *action = new QAction(name, this);
        action->setObjectName(name);
        action->setCheckable(true);
        addAction(action);
        return action;
    }
};

// A registered form manager over empty hives, with a main window registered as "Main".
class FormFixture : public testing::Test
{
protected:
    // Ends with a backslash so that a form's name can be appended directly; WriteValue puts the
    // leading one in front.
    static inline const QString RegPath = QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\");

    void SetUp() override
    {
        Main = new QMainWindow;
        Main->setObjectName(QStringLiteral("MainForm"));
        // Main stays hidden here. Its look is loaded when a test first shows it.
        Manager = TFormManager::Create(QStringLiteral("Main"), Main, RegPath);
    }
    // Frees the manager while the main window still exists, then delivers pending deletions so
    // that no form reaches the next test. One test calls this and SetUp by hand in the middle of
    // its body.
    void TearDown() override
    {
        TFormManager::Free();
        delete Main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Frees what waits for deletion, as the event loop would.
    static void Settle()
    {
        // Sent explicitly because processEvents() called outside a running event loop leaves
        // DeferredDelete events in the queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static bool WaitGone(const QPointer<QWidget> &form)
    {
        return WaitFor([&form] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return form.isNull();
        });
    }

    // The values under the key of one form, as "Name=type:value".
    static QStringList Values(const QString &form)
    {
        QStringList values;
        const QString key = RegPath + form;
        // The colon after the key keeps out the line of the key itself and the lines of its
        // subkeys. A line "...\Look:Pos=hex:..." comes back as "Pos=hex:...".
        for (const QString &line : DumpHive(HKEY_CURRENT_USER, key))
            if (line.startsWith(key + QLatin1Char(':')))
                values << line.mid(key.size() + 1);
        return values;
    }
    static QStringList Dump() { return DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software")); }

    static QString Pair(qint32 first, qint32 second)
    {
        // Two 32-bit numbers, low byte first: Pair(40, 30) gives "hex:280000001e000000".
        char bytes[8];
        qToLittleEndian(first, bytes);
        qToLittleEndian(second, bytes + 4);
        return QStringLiteral("hex:") + QString::fromLatin1(QByteArray(bytes, 8).toHex());
    }
    // Plants a binary value; the overload for a number plants an integer one. A failed ASSERT_TRUE
    // leaves just this helper, and the calling test runs on.
    static void WriteValue(const QString &key, const QString &name, const QByteArray &bytes)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + RegPath + key, true));
        reg.WriteBinary(name, bytes);
    }
    static void WriteValue(const QString &key, const QString &name, qint32 value)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + RegPath + key, true));
        reg.WriteInteger(name, value);
    }
    // Takes the bytes from Pair's text, past the four characters "hex:", so that planted bytes and
    // expected text share one layout.
    static QByteArray PairBytes(qint32 first, qint32 second)
    {
        return QByteArray::fromHex(Pair(first, second).mid(4).toLatin1());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the manager is created
    // and freed while the temporary hives exist.
    TempHives Hives;
    QMainWindow *Main = nullptr;
    TFormManager *Manager = nullptr;
};
