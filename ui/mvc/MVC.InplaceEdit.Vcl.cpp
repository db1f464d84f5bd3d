/*
 * Edits list cells in place: a control is laid over the cell, loaded with the entry's edit value
 * and read again when the edit is committed. TEditorList::GetEditor picks the editor class by edit
 * type, makes the editor on first use and prepares it for the entry type; Control() creates the
 * widget later, when it is first needed. The editor is its widget's event filter and turns keys
 * and loss of focus into NextEdit, DoneEdit or EndEdit on the adapter. Dialog editors report their
 * result by signal instead. The value is loaded before the bounds are set, because list editors
 * measure their items for their size.
 */
#include "ui/mvc/MVC.InplaceEdit.Vcl.h"

#include "ui/controls/Edit.Image.h"
#include "ui/controls/Edits.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/mvc/MVC.ListAdapter.Types.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Entry.h"
#include "uicore/mvc/MVC.Types.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyle>

namespace {

// The control's value as an editor hands it on: an empty text is Null.
QVariant TextValue(const QString &text)
{
    return text.isEmpty() ? VarNull() : QVariant(text);
}

// The counterpart of TextValue: Null loads as an empty text, and an empty text goes back as Null,
// so committing an untouched empty cell stores no empty string.
QString ValueText(const QVariant &value)
{
    return VarIsNullOrEmpty(value) ? QString() : value.toString();
}

// Text on one line. Loading selects all of it, so the first character typed replaces the old
// value.
class TEditText : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override { return TextValue(Edit()->text()); }
    void SetValue(TEntry *entry) override
    {
        Edit()->setText(ValueText(entry->EditValue()));
        Edit()->selectAll();
    }

protected:
    QWidget *CreateControl(QWidget *parent) override { return new QLineEdit(parent); }
    // The cast relies on CreateControl: a subclass that overrides it must return a QLineEdit too,
    // as TEditPath does.
    QLineEdit *Edit() { return static_cast<QLineEdit *>(Control()); }
};

// A path with a button that lets the agent choose another one.
class TEditPath : public TEditText
{
public:
    using TEditText::TEditText;
    void SetValue(TEntry *entry) override
    {
        // Kept for ButtonClick, which reaches the agent through the entry. The editor does not own
        // it, and the next SetValue replaces it.
        FEntry = entry;
        TEditText::SetValue(entry);
    }
    void SetBounds(const QRect &rect) override
    {
        TEditor::SetBounds(rect);
        // The button sits at the right end of the edit, so a cell reaching beyond the view would
        // put it out of sight.
        KeepInside();
    }

protected:
    QWidget *CreateControl(QWidget *parent) override
    {
        auto *edit = new QLineEdit(parent);
        QAction *choose =
            edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        choose->setToolTip(QStringLiteral("Pfad wählen"));
        // With the edit as context object the connection ends when the edit is destroyed, so the
        // captured editor is not called through it afterwards.
        QObject::connect(choose, &QAction::triggered, edit, [this] { ButtonClick(); });
        return edit;
    }
    // The agent lets the user choose another path.
    virtual void ButtonClick()
    {
        // The agent gets a copy of the text to change. It reaches the edit when SelectPath returns
        // true, and the entry when the edit is committed. Without entry or agent the click does
        // nothing.
        QString path = Edit()->text();
        TBaseAgent *agent = FEntry ? FEntry->Entries()->Agent() : nullptr;
        if (agent && agent->SelectPath(FEntry, path))
            Edit()->setText(path);
    }

private:
    TEntry *FEntry = nullptr;
};

// The path of a picture file; its button shows the picture in the picture window over the cell,
// where another file can be loaded. Enter or closing with a changed picture takes its path over,
// Escape leaves the path, Tab takes it over and edits the next cell.
class TEditPictFile : public TEditPath
{
public:
    using TEditPath::TEditPath;
    // The window is a child of the list's window, not of this editor, so it is freed here. If the
    // list's window went first, the QPointer is null and the delete has no effect.
    ~TEditPictFile() override { delete FPicture.data(); }
    void SetBounds(const QRect &rect) override
    {
        TEditPath::SetBounds(rect);
        // The rectangle as passed in, before KeepInside may have moved the edit, so that the
        // picture window opens at the cell itself.
        FBounds = rect;
    }

protected:
    void ButtonClick() override
    {
        TEditPicture *picture = Picture();
        // Bounds are in the coordinates of ControlParent(), while a window of its own is placed on
        // the screen, hence the mapping.
        picture->SetPosition(Owner()->ControlParent()->mapToGlobal(FBounds.topLeft()));
        try {
            picture->SetFileName(Edit()->text());
        } catch (const EPictureError &) {
            // The window shows no picture then, and the user loads another file.
        }
        // When this window becomes active, the edit loses the focus with ActiveWindowFocusReason.
        // The base filter ignores that reason, so the cell's edit stays open behind the window.
        picture->show();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key events are compared with the window: a window that is being destroyed is no
        // picture window any more.
        if (event->type() != QEvent::KeyPress || watched != FPicture)
            return TEditPath::eventFilter(watched, event);
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter here fills the edit and returns the focus to it; the entry is not written
            // until the edit itself is committed.
            TakePath();
            return true;
        case Qt::Key_Escape:
            // Hides the window without calling EndEdit: the cell's edit goes on with the path it
            // had.
            FPicture->hide();
            return true;
        case Qt::Key_Tab:
            // The path must be in the edit before NextEdit commits, since GetValue reads the edit
            // and not the window.
            TakePath();
            FAdapter->NextEdit();
            return true;
        default:
            return false;
        }
    }

private:
    TEditPicture *Picture()
    {
        if (!FPicture) {
            // Made at the first click on the button and kept for later edits. Should it be
            // destroyed with its parent, the QPointer turns null and the next click makes another.
            FPicture = new TEditPicture(Owner()->ListView()->window());
            if (EntryType())
                FPicture->SetCaption(EntryType()->Caption(), EntryType()->Gender());
            FPicture->installEventFilter(this);
            QObject::connect(FPicture, &TEditPicture::EndDialog, FPicture, [this](bool changed) {
                if (changed)
                    Edit()->setText(FPicture->FileName());
            });
        }
        return FPicture;
    }
    void TakePath()
    {
        Edit()->setText(FPicture->FileName());
        FPicture->hide();
        // Puts the focus back on the edit, so that the next Enter, Tab or Escape reaches the base
        // filter.
        Edit()->setFocus();
    }

    QRect FBounds;
    QPointer<TEditPicture> FPicture;
};

// Text of several lines, in a box that may be larger than its cell.
class TEditMemo : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override { return TextValue(Memo()->toPlainText()); }
    void SetValue(TEntry *entry) override
    {
        Memo()->setPlainText(ValueText(entry->EditValue()));
        Memo()->selectAll();
    }
    // The memo keeps its height and only ever widens to the cell.
    void SetBounds(const QRect &rect) override
    {
        QWidget *memo = Control();
        memo->move(rect.topLeft());
        // A new memo is 200 wide: a cell of 150 leaves it so, a cell of 300 widens it to 300, and
        // it does not shrink again for the next narrow cell unless KeepInside has to narrow it.
        if (memo->width() < rect.width())
            memo->resize(rect.width(), memo->height());
        KeepInside();
    }

protected:
    QWidget *CreateControl(QWidget *parent) override
    {
        auto *memo = new QPlainTextEdit(parent);
        memo->resize(200, 80);
        return memo;
    }
    QPlainTextEdit *Memo() { return static_cast<QPlainTextEdit *>(Control()); }
};

// Integer, real and hexadecimal values through the validating edits, which may stay empty.
template <class TEdit>
class TEditValidated : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override { return Edit()->AsVariant(); }
    void SetValue(TEntry *entry) override
    {
        Edit()->SetAsVariant(entry->EditValue());
        Edit()->selectAll();
    }

protected:
    QWidget *CreateControl(QWidget *parent) override
    {
        auto *edit = new TEdit(parent);
        edit->SetHasNull(true);
        return edit;
    }
    // TEdit has to be a widget with SetHasNull, AsVariant, SetAsVariant and selectAll; the
    // conversion between text and value is left to it.
    TEdit *Edit() { return static_cast<TEdit *>(Control()); }
};

// A choice from the type's edit list; a click commits, the arrow keys only move.
class TEditList : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override
    {
        // The value is the row number: the third item gives 2. No current row is -1 and gives
        // Null.
        const int row = List()->currentRow();
        return row < 0 ? VarNull() : QVariant(row);
    }
    void SetValue(TEntry *entry) override
    {
        QStringList items;
        entry->EntryType()->SetEditStrings(&items);
        // One editor serves all entry types with its edit type, so the items of the previous cell
        // are replaced before the row is chosen.
        List()->clear();
        List()->addItems(items);
        const QVariant value = entry->EditValue();
        // A Boolean converts to 0 or 1, so for etBool the strings must be in the order false,
        // true.
        List()->setCurrentRow(VarIsNullOrEmpty(value) ? -1 : value.toInt());
    }
    void SetBounds(const QRect &rect) override
    {
        // The base call sets position and cell width; FitList then changes the size according to
        // the items, which SetValue must have filled in by now.
        TEditor::SetBounds(rect);
        int widest = 0;
        for (int i = 0; i < List()->count(); ++i)
            widest = std::max(widest, List()->fontMetrics().horizontalAdvance(List()->item(i)->text()));
        FitList(List()->count(), List()->count() ? List()->sizeHintForRow(0) : List()->fontMetrics().height(),
                widest);
    }

protected:
    // A click is what commits, so leaving the list drops a row that was merely reached with the
    // arrow keys.
    TExit OnExit() const override { return exEnd; }
    QWidget *CreateControl(QWidget *parent) override
    {
        auto *list = new QListWidget(parent);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QObject::connect(list, &QListWidget::itemClicked, list, [this] {
            // The flag is copied and cleared before it is tested, so it holds back one click at
            // most; a click with no arrow key before it commits.
            const bool hold = FHoldEdit;
            FHoldEdit = false;
            if (!hold)
                FAdapter->DoneEdit();
        });
        return list;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == Control()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
                FHoldEdit = true;
        }
        // The base filter returns false for arrow keys, so the list still receives them and moves
        // its current row.
        return TEditor::eventFilter(watched, event);
    }
    QListWidget *List() { return static_cast<QListWidget *>(Control()); }
};

// The checked choices of a check list, as a list of Booleans indexed like the type's value list.
class TEditCheck : public TEditList
{
public:
    using TEditList::TEditList;
    QVariant GetValue() override
    {
        // One Boolean per item, ticked or not: with the first and third of three ticked the result
        // is true, false, true. With nothing ticked it is a list of false values, not Null.
        QVariantList checks;
        for (int i = 0; i < List()->count(); ++i)
            checks << (List()->item(i)->checkState() == Qt::Checked);
        return checks;
    }
    void SetValue(TEntry *entry) override
    {
        // Any other value (a text, Null) is no list of ticks: nothing is ticked.
        const QVariant value = entry->EditValue();
        const QVariantList checks =
            value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
        List()->clear();
        const QStringList &texts = entry->EntryType()->ValueList();
        for (int i = 0; i < texts.size(); ++i) {
            auto *item = new QListWidgetItem(texts[i], List());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A stored list shorter than the value list leaves the remaining items unticked;
            // surplus entries are ignored and are gone after the next commit.
            item->setCheckState(i < checks.size() && checks[i].toBool() ? Qt::Checked : Qt::Unchecked);
        }
        List()->setCurrentRow(0);
    }

protected:
    // Ticking items is the edit; leaving the list keeps the ticks.
    TExit OnExit() const override { return exCommit; }
    // A plain list without the itemClicked connection of TEditList, as a click here ticks an item
    // and must not end the edit.
    QWidget *CreateControl(QWidget *parent) override { return new QListWidget(parent); }
};

// Earlier values to choose from or a new text; choosing commits.
class TEditCombo : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override
    {
        // A text equal to an item goes back as its index, another text as itself. With the items
        // "a" and "b", typing "b" gives 1 and typing "c" gives "c".
        const int index = Combo()->findText(Combo()->currentText());
        return index >= 0 ? QVariant(index) : TextValue(Combo()->currentText());
    }
    void SetValue(TEntry *entry) override
    {
        QStringList items;
        entry->EntryType()->SetEditStrings(&items);
        Combo()->clear();
        Combo()->addItems(items);
        const QVariant value = entry->EditValue();
        // Tells the two forms GetValue returns apart by type: an int is an item index, any other
        // value is shown as text. A number that is meant as text must therefore not arrive as an
        // int.
        if (VarIsNullOrEmpty(value))
            Combo()->setCurrentIndex(-1);
        else if (value.typeId() == QMetaType::Int)
            Combo()->setCurrentIndex(value.toInt());
        else
            Combo()->setEditText(value.toString());
    }
    void SetBounds(const QRect &rect) override
    {
        TEditor::SetBounds(rect);
        KeepInside();
    }

protected:
    TExit OnExit() const override { return exEnd; }
    QWidget *CreateControl(QWidget *parent) override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed text stays out of the items, so their indexes remain those of the type's edit
        // strings.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The signal activated comes from a choice by the user, not from setCurrentIndex, so
        // loading a value does not commit.
        QObject::connect(combo, &QComboBox::activated, combo, [this] {
            const bool hold = FHoldEdit;
            FHoldEdit = false;
            if (!hold)
                FAdapter->DoneEdit();
        });
        return combo;
    }
    QComboBox *Combo() { return static_cast<QComboBox *>(Control()); }
};

// A date; closing the calendar ends the edit without storing, as the text is the place to type.
class TEditDate : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override { return Edit()->date(); }
    void SetValue(TEntry *entry) override
    {
        const QVariant value = entry->EditValue();
        // A date edit has no empty state: a Null value opens on today's date, and committing
        // stores that date.
        Edit()->setDate(VarIsNullOrEmpty(value) ? QDate::currentDate() : value.toDate());
    }

protected:
    QWidget *CreateControl(QWidget *parent) override
    {
        auto *edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Must follow setCalendarPopup(true), as calendarWidget() returns nullptr while the popup
        // is off.
        edit->calendarWidget()->installEventFilter(this);
        return edit;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The calendar also hides when the date edit itself is hidden; the test for a visible
        // control keeps that from ending the edit again.
        if (event->type() == QEvent::Hide && Control() && watched == Edit()->calendarWidget() &&
            Control()->isVisible())
            FAdapter->EndEdit();
        return TEditor::eventFilter(watched, event);
    }
    QDateEdit *Edit() { return static_cast<QDateEdit *>(Control()); }
};

// Rich text in the modal dialog "Bemerkung", centred on the list's window; OK commits.
class TEditRich : public TEditor
{
public:
    using TEditor::TEditor;
    QVariant GetValue() override { return TextValue(Dialog()->FrameRichEdit()->Text()); }
    void SetValue(TEntry *entry) override
    {
        Dialog()->FrameRichEdit()->SetText(ValueText(entry->EditValue()));
    }
    void SetBounds(const QRect &) override
    {
        QWidget *form = Owner()->ListView()->window();
        QWidget *dialog = Dialog();
        // Both positions are in screen coordinates: with the window's centre at (800, 500), a
        // dialog of 600 x 400 goes to (500, 300). The cell's rectangle plays no part.
        dialog->move(form->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }

protected:
    // The focus moves between the dialog and its own controls, so losing it says nothing about the
    // end of the edit.
    TExit OnExit() const override { return exNone; }
    QWidget *CreateControl(QWidget *) override
    {
        auto *dialog = new TRichEditor(Owner()->ListView()->window());
        dialog->setWindowModality(Qt::WindowModal);
        dialog->FrameRichEdit()->Start();
        // Show() does not wait for the dialog, although it is modal; the result arrives here, and
        // anything but Accepted leaves the entry as it was.
        QObject::connect(dialog, &QDialog::finished, dialog, [this](int result) {
            if (result == QDialog::Accepted)
                FAdapter->DoneEdit();
            else
                FAdapter->EndEdit();
        });
        return dialog;
    }
    TRichEditor *Dialog() { return static_cast<TRichEditor *>(Control()); }
};

// A picture in the picture tool window beside the cell; closing it commits when the picture changed.
class TEditPict : public TEditor
{
public:
    using TEditor::TEditor;
    void PrepareType(TEntryType *entryType) override
    {
        TEditor::PrepareType(entryType);
        // The dialog is reused for other entry types, so its caption is set at each preparation,
        // which also creates the dialog if needed.
        Dialog()->SetCaption(entryType->Caption(), entryType->Gender());
    }
    QVariant GetValue() override { return Dialog()->ImageData(); }
    void SetValue(TEntry *entry) override { Dialog()->SetImageData(entry->EditValue()); }
    void SetBounds(const QRect &rect) override
    {
        Dialog()->SetPosition(Owner()->ControlParent()->mapToGlobal(rect.topLeft()));
    }

protected:
    TExit OnExit() const override { return exNone; }
    QWidget *CreateControl(QWidget *) override
    {
        auto *dialog = new TEditPicture(Owner()->ListView()->window());
        // The flag decides whether the picture is read at all: DoneEdit commits it, EndEdit drops
        // it.
        QObject::connect(dialog, &TEditPicture::EndDialog, dialog, [this](bool changed) {
            if (changed)
                FAdapter->DoneEdit();
            else
                FAdapter->EndEdit();
        });
        return dialog;
    }
    TEditPicture *Dialog() { return static_cast<TEditPicture *>(Control()); }
};

} // namespace

TEditor::TEditor(TListAdapter *adapter, TEditorList *owner) : TEditorBase(adapter), FOwner(owner)
{}

TEditor::~TEditor()
{
    // The control belongs to a parent widget that may be destroyed before the editor. The QPointer
    // is null then, and nothing is deleted twice.
    delete FControl.data();
}

QWidget *TEditor::Control()
{
    // Creation waits until here because CreateControl is virtual and cannot be reached from the
    // base constructor. A control that was destroyed with its parent is made anew.
    if (!FControl) {
        FControl = CreateControl(FOwner->ControlParent());
        FControl->installEventFilter(this);
        // An explicit hide keeps the new child from appearing together with its parent before
        // Show() is called.
        FControl->hide();
    }
    return FControl;
}

void TEditor::SetBounds(const QRect &rect)
{
    Control()->setGeometry(rect);
}

void TEditor::Show()
{
    QWidget *control = Control();
    control->show();
    control->raise();
    // Has to come before setFocus, as a disabled widget does not accept the focus.
    control->setEnabled(true);
    control->setFocus();
}

void TEditor::Hide()
{
    // Tests the pointer instead of calling Control(), which would create a control just to hide
    // it.
    if (FControl)
        FControl->hide();
}

bool TEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Subclasses also install the filter on other objects, such as the calendar, and pass their
    // events on to this method; these are left alone.
    if (watched != FControl)
        return false;
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
            FAdapter->NextEdit();
            // Returning true swallows the key; otherwise Qt would move the focus to the next
            // widget by itself.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            FAdapter->DoneEdit();
            return true;
        case Qt::Key_Escape:
            FAdapter->EndEdit();
            return true;
        default:
            return false;
        }
    }
    // Hiding the control takes its focus away too. The visibility test skips that case, so an edit
    // that has just ended is not committed or ended once more.
    if (event->type() == QEvent::FocusOut && FControl->isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A popup of the control (the combo's list, the calendar) takes the focus without leaving.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (OnExit() == exCommit)
            FAdapter->DoneEdit();
        else if (OnExit() == exEnd)
            FAdapter->EndEdit();
    }
    return false;
}

void TEditor::KeepInside()
{
    QWidget *control = Control();
    QWidget *list = FOwner->ListView();
    // The control's parent is the list's parent or the list itself, so mapTo is valid and both
    // rectangles share one coordinate system.
    const QRect view(list->mapTo(control->parentWidget(), QPoint(0, 0)), list->size());
    QRect rect = control->geometry();
    if (view.contains(rect))
        return;
    // Overhang on the right and at the bottom is shifted back with a margin of 4. In a view from 0
    // to 399, a control at 350 with width 100 ends at 449, so dx is 399 - 449 - 4 = -54 and it
    // then covers 296 to 395.
    int dx = 0;
    if (rect.right() > view.right())
        dx =
            rect.width() + 4 < view.width() ? view.right() - rect.right() - 4 : view.left() + 8 - rect.left();
    int dy = 0;
    if (rect.bottom() > view.bottom())
        dy = rect.height() + 4 < view.height() ? view.bottom() - rect.bottom() - 4
                                               : view.top() + 8 - rect.top();
    rect.translate(dx, dy);
    // A control too wide for the view was placed 8 from its left edge above. In a view 400 wide, a
    // width of 500 becomes 392, which ends exactly at the right edge.
    if (view.width() < rect.width() + 8)
        rect.setWidth(view.width() - 8);
    control->setGeometry(rect);
}

void TEditor::FitList(int count, int rowHeight, int widest)
{
    QWidget *control = Control();
    QWidget *list = FOwner->ListView();
    QWidget *form = list->window();
    // A list may extend below the list view down to the bottom of its window: with a window 600
    // high and the view starting at 100, there are 600 - 100 - 4 = 496 pixels.
    const int space =
        form != list ? form->height() - list->mapTo(form, QPoint(0, 0)).y() - 4 : list->height() - 4;
    int rows = std::max(count, 1);
    // With 40 rows of 20 the 800 pixels exceed a space of 496, so 496 / 20 = 24 rows are shown,
    // 484 high with the border, and the rest is scrolled to. An empty list gets one row, and the
    // first test prevents a division by zero.
    if (rowHeight > 0 && rows * rowHeight >= space)
        rows = std::max(space / rowHeight, 1);
    QRect rect = control->geometry();
    rect.setHeight(rows * rowHeight + 4);
    QStyle *style = control->style();
    // Short texts keep the cell's width. Otherwise text, frame, margin and scroll bar add up: a
    // text of 120, a frame of 1 and a scroll bar of 17 give 120 + 2 + 8 + 17 = 147.
    if (widest > style->pixelMetric(QStyle::PM_TitleBarButtonSize))
        rect.setWidth(widest + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8 +
                      style->pixelMetric(QStyle::PM_ScrollBarExtent));
    control->setGeometry(rect);
    // Comes last, since the overhang depends on the final size.
    KeepInside();
}

TEditorList::TEditorList(TListAdapter *adapter, QWidget *listView) : FAdapter(adapter), FListView(listView)
{}

TEditorList::~TEditorList() = default;

QWidget *TEditorList::ControlParent() const
{
    return FListView->parentWidget() ? FListView->parentWidget() : FListView;
}

namespace {

using TMakeEditor = std::unique_ptr<TEditor> (*)(TListAdapter *adapter, TEditorList *owner);

// Each instance has the signature of TMakeEditor, so MakerFor can return it as a plain function
// pointer. The editor classes inherit TEditor's constructor, which takes these two arguments.
template <class TEdit>
std::unique_ptr<TEditor> Make(TListAdapter *adapter, TEditorList *owner)
{
    return std::make_unique<TEdit>(adapter, owner);
}

// The editor class of each edit type; nullptr for the types that are not edited in place.
TMakeEditor MakerFor(TEditType editType)
{
    switch (editType) {
    case etString:
        return Make<TEditText>;
    case etMemo:
        return Make<TEditMemo>;
    case etPath:
        return Make<TEditPath>;
    case etBool:
    case etList:
        return Make<TEditList>;
    case etInteger:
        return Make<TEditValidated<TNumEdit>>;
    case etDouble:
        return Make<TEditValidated<TRealEdit>>;
    case etHex:
        return Make<TEditValidated<THexEdit>>;
    case etDate:
        return Make<TEditDate>;
    case etHistory:
        return Make<TEditCombo>;
    case etCheckList:
        return Make<TEditCheck>;
    case etRichtext:
        return Make<TEditRich>;
    case etPictFile:
        return Make<TEditPictFile>;
    case etPicture:
        return Make<TEditPict>;
    // An edit type added without a case ends up here and counts as not editable in place.
    default:
        return nullptr;
    }
}

} // namespace

bool TEditorList::HasEditor(TEditType editType)
{
    // Asks for the maker without calling it, so no editor or control is created.
    return MakerFor(editType) != nullptr;
}

TEditor *TEditorList::GetEditor(TEntryType *entryType)
{
    const TMakeEditor make = MakerFor(entryType->EditType());
    if (!make)
        return nullptr;
    // The enumerator's value is the index, so a new edit type has to come before etDisplay to stay
    // within the array. etBool and etList share a class but have separate slots.
    std::unique_ptr<TEditor> &slot = FEdits[size_t(entryType->EditType())];
    if (!slot)
        slot = make(FAdapter, this);
    // Repeated at each request because entry types with the same edit type share the editor. The
    // list keeps ownership, and the next request for that edit type prepares the same object for
    // another type.
    slot->PrepareType(entryType);
    return slot.get();
}
