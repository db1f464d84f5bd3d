#pragma once

#include "ui/mvc/MVC.Proxy.Types.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class TActionList;

// An action of a proxy's edit menu: triggering it runs the proxy's edit operation.
class TEditAction : public QAction
{
public:
    TEditAction(QObject *owner, TProxy *proxy);

    TProxy *Proxy() const { return FProxy; }
    TEditOp EditOp() const { return FEditOp; }
    void SetEditOp(TEditOp op) { FEditOp = op; }

private:
    TProxy *FProxy;
    TEditOp FEditOp = opEditNone;
};

// The edit actions and their 16 x 16 pictures that every proxy of one control class shares, made on
// first use and kept by the application object. The pictures are those of opEditUndo to opEditSelect,
// so a picture's index is the operation's ordinal less one. The actions belong to the proxy whose menu
// was built last.
class TProxyClassLists : public QObject
{
public:
    static TProxyClassLists &For(const QMetaObject &controlClass);
    // nullptr before the first use.
    static TProxyClassLists *Find(const QMetaObject &controlClass);

    TActionList &Actions() const { return *FActions; }
    TImageList &Images() const { return *FImages; }
    // Frees the actions when they belong to proxy, so that none outlives it.
    void Release(const TProxy *proxy);

private:
    TProxyClassLists();
    TActionList *FActions;
    std::unique_ptr<TImageList> FImages;
};

// Carries out an edit operation on a line, text or plain-text edit.
template <class TEdit>
void ApplyEditOp(TEdit &edit, TEditOp op)
{
    switch (op) {
    case opEditUndo:
        edit.undo();
        break;
    case opEditCopy:
        edit.copy();
        break;
    case opEditCut:
        edit.cut();
        break;
    case opEditPaste:
        edit.paste();
        break;
    case opEditDelete:
        edit.clear();
        break;
    case opEditSelect:
        edit.selectAll();
        break;
    case opEditNone:
        break;
    }
}

// The caption of a control as a proxy reports it: the label of a labelled control; empty for labels,
// edits, group boxes and lists; the text of buttons; the title of radio groups and windows; empty for
// what is no widget.
QString ControlCaption(const QObject *control);
// Writes the label of a labelled control; does nothing for any other component.
void SetControlCaption(QObject *control, const QString &caption);
// The edit operations on a control that holds a line edit (an edit, an editable combo box); nothing on
// any other component.
void DoControlAction(QObject *control, TEditOp op);

// The edit menu of one proxy: shown on the control's context-menu request when it has an entry.
class TEditMenu
{
public:
    TEditMenu(TProxy *proxy, const QMetaObject &controlClass);
    ~TEditMenu();
    TEditMenu(const TEditMenu &) = delete;
    TEditMenu &operator=(const TEditMenu &) = delete;

    // The control asks the proxy for its menu from now on.
    void Install(QWidget *control);
    // Fills the menu with the rows of the edit operations the proxy offers, each enabled when the proxy
    // has a value for it; false when the menu stays empty.
    bool Build(QWidget *control);
    // The menu, nullptr before the first Build.
    QMenu *Menu() const { return FMenu; }

private:
    void AddEditAction(TActionList &list, const TEditActionDef &row);

    TProxy *FProxy;
    const QMetaObject &FControlClass;
    QPointer<QMenu> FMenu;
    QMetaObject::Connection FRequest;
};

// A proxy with enabled state, caption, edit actions and edit menu taken from the control.
template <class T>
class TProxyBase : public TProxyT<T>
{
public:
    explicit TProxyBase(T *control) : TProxyT<T>(control), FEditMenu(this, T::staticMetaObject) {}

    void DoAction(TEditOp op) override { DoControlAction(this->Ctrl(), op); }
    bool BuildEditMenu() override { return FEditMenu.Build(qobject_cast<QWidget *>(this->Ctrl())); }
    QMenu *EditMenu() const { return FEditMenu.Menu(); }

protected:
    bool GetEnabled() const override
    {
        const auto *widget = qobject_cast<const QWidget *>(this->Ctrl());
        return !widget || widget->isEnabled();
    }
    void DoSetEnabled(bool value) override
    {
        if (auto *widget = qobject_cast<QWidget *>(this->Ctrl()))
            widget->setEnabled(value);
    }
    QString GetCaption() const override { return ControlCaption(this->Ctrl()); }
    void DoSetCaption(const QString &value) override { SetControlCaption(this->Ctrl(), value); }
    void InstallEditMenu() { FEditMenu.Install(qobject_cast<QWidget *>(this->Ctrl())); }

private:
    TEditMenu FEditMenu;
};
