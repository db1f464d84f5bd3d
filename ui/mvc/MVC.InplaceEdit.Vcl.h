#pragma once

#include "ui/mvc/MVC.InplaceEdit.Types.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <array>
#include <memory>

class QWidget;
class TEditorList;

// An in-place editor: one control laid over a list cell, made on first use and hidden between edits.
// Its keys go to the adapter: Tab commits and edits the next cell, Enter commits, Escape ends without
// storing; leaving the control commits (or, for editors that commit by click, ends the edit).
class TEditor : public QObject, public TEditorBase
{
public:
    TEditor(TListAdapter *adapter, TEditorList *owner);
    ~TEditor() override;

    // The control, created on first use as a child of the list view's parent.
    QWidget *Control();
    // Places the control on rect (coordinates of the list view's parent).
    virtual void SetBounds(const QRect &rect);
    virtual void Show();
    virtual void Hide();

protected:
    virtual QWidget *CreateControl(QWidget *parent) = 0;
    // What leaving the control does: commit, end the edit, or nothing (dialogs end by their own result).
    enum TExit
    {
        exCommit,
        exEnd,
        exNone
    };
    virtual TExit OnExit() const { return exCommit; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Moves the control back inside the list view and narrows it to fit.
    void KeepInside();
    // A list control's height for count rows of rowHeight, width for its widest text.
    void FitList(int count, int rowHeight, int widest);
    TEditorList *Owner() const { return FOwner; }

private:
    TEditorList *FOwner;
    QPointer<QWidget> FControl;
};

// The editors of one list view, one per edit type, made on first use and reused.
class TEditorList
{
public:
    TEditorList(TListAdapter *adapter, QWidget *listView);
    ~TEditorList();
    TEditorList(const TEditorList &) = delete;
    TEditorList &operator=(const TEditorList &) = delete;

    QWidget *ListView() const { return FListView; }
    // The parent of the editors' controls: the list view's parent, or the list view itself.
    QWidget *ControlParent() const;
    static bool HasEditor(TEditType editType);
    // The editor for the type's edit type, prepared for the type; nullptr without editor.
    TEditor *GetEditor(TEntryType *entryType);

private:
    TListAdapter *FAdapter;
    QWidget *FListView;
    // One slot per edit type; etDisplay is the last one.
    std::array<std::unique_ptr<TEditor>, size_t(etDisplay) + 1> FEdits;
};
