#pragma once

#include "app/options/ActnMan.Layout.h"

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPushButton;
class QTabWidget;
class TFormCustomize;

// The customisation of the main window's menu bar and tool bar. The window "Custom" lists the
// actions by category ("(Keine Kategorie)" for those without, "(Alle Aktionen)" always last) and shows
// the bars' layout as a tree; actions, whole categories, separators and new menus are dragged into the
// tree, items are moved there, renamed (menus) and removed with Del, and every change reaches the bars
// at once. While the window is open the bars are in design mode: disabled, so that a click does not
// run an action. Main thread only.

// The component that the main window keeps: it makes the window on each show and reports its close.
class TCustomizeDlg : public QObject
{
    Q_OBJECT

public:
    explicit TCustomizeDlg(QObject *owner);
    ~TCustomizeDlg() override;

    // The manager is watched: when it is freed an open window closes.
    void SetActionManager(TActionManager *manager);
    TActionManager *ActionManager() const { return FActionManager; }
    void SetStayOnTop(bool value);
    bool StayOnTop() const { return FStayOnTop; }
    // Shows the registered window "Custom" (not modal). Raises Exception without a manager.
    void Show();
    TFormCustomize *Form() const { return FFormCustomize; }

    // At the next turn of the event loop after the window was freed.
    std::function<void()> OnClose;
    std::function<void()> OnShow;

private:
    QPointer<TActionManager> FActionManager;
    QPointer<TFormCustomize> FFormCustomize;
    bool FStayOnTop = false;
};

// The tree of the bars and their items, the target of the drags.
class TLayoutTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum TRole
    {
        KindRole = Qt::UserRole,
        ActionRole,
        TagRole,
    };
    // A bar is a kind of its own beside the item kinds of a layout.
    static constexpr int BarKind = 100;

    explicit TLayoutTree(QWidget *parent);

    void Fill(const TActionLayout &layout, const QString &menuBarName,
              const std::function<QString(const QString &)> &caption);
    // The layout the tree shows.
    TActionLayout Layout() const;

signals:
    // Items were added, moved, renamed or removed.
    void Changed();

protected:
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(QTreeWidgetItem *parent, int index, const QMimeData *data,
                      Qt::DropAction action) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *MakeItem(int kind, const QString &text, const QString &action, int tag);

    std::function<QString(const QString &)> FCaption;
    // Filling shows the bars as they are; that is no change to pass on.
    bool FFilling = false;
};

// The window "Custom" ("Anpassen").
class TFormCustomize : public QWidget
{
    Q_OBJECT

public:
    explicit TFormCustomize(QWidget *owner = nullptr);
    ~TFormCustomize() override;

    void SetActionManager(TActionManager *manager);
    TActionManager *ActionManager() const { return FActionManager; }
    // The categories in their order, "(Alle Aktionen)" last.
    QStringList Categories() const;
    void SelectCategory(int index);

    // What dragging the separator button and the new-menu button carries.
    static QMimeData *SeparatorMimeData();
    static QMimeData *NewMenuMimeData();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Rebuild();
    void FillBarList();
    void FillTree();
    void ShowActions(int category);
    void ShowDescription();
    void ApplyTree();
    void ResetExecute();
    void BarChecked(QListWidgetItem *item);
    void EnterDesignMode(bool on);
    QString CategoryOf(const QAction *action) const;

    QPointer<TActionManager> FActionManager;
    std::map<QString, QList<QAction *>> FCategories;
    QStringList FCategoryOrder;
    bool FApplying = false;

    QTabWidget *FTabs = nullptr;
    QListWidget *FActionBarList = nullptr;
    QPushButton *FResetBtn = nullptr;
    QListWidget *FCatList = nullptr;
    QListWidget *FActionsList = nullptr;
    TLayoutTree *FLayoutTree = nullptr;
    QLabel *FHintLbl = nullptr;
    QCheckBox *FLargeIconsChk = nullptr;
};
