/*
 * Gives many kinds of Qt controls one interface: a proxy reads its control's value as a QVariant,
 * writes one into it and reports changes through ControlChanged. TLink::BuildProxy picks the proxy
 * class from an ordered table of tests. Reading without a control answers a neutral value such as
 * an empty string, -1 or null. Many setters convert the value before they look at the control, so
 * an unsuitable value is treated alike with and without one. The hooks expect a control, and their
 * lambdas hold the proxy, so a returned connection must be cut before the proxy is destroyed.
 */
#include "ui/mvc/MVC.Controls.Vcl.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "ui/controls/ButtonedEdit.h"
#include "ui/controls/CalendarPicker.h"
#include "ui/controls/CheckListBox.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/Edit.Image.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ImageList.Types.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/RichEditX.h"
#include "ui/controls/StaticText.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/controls/VirtualImage.h"
#include "uicore/mvc/MVC.Types.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QTextDocument>

#include <array>

namespace {

// The edits' own operations; QLineEdit and QPlainTextEdit (and the rich edit, a QTextEdit) differ only
// in how they are asked.
QString EditText(const QLineEdit &edit)
{
    return edit.text();
}
QString EditText(const QPlainTextEdit &edit)
{
    return edit.toPlainText();
}
QString EditText(const QTextEdit &edit)
{
    return edit.toPlainText();
}
// Replacing the whole text this way also empties the undo history, so CanUndo is false right
// afterwards; the same holds for the two overloads below.
void SetEditText(QLineEdit &edit, const QString &text)
{
    edit.setText(text);
}
void SetEditText(QPlainTextEdit &edit, const QString &text)
{
    edit.setPlainText(text);
}
void SetEditText(QTextEdit &edit, const QString &text)
{
    edit.setPlainText(text);
}
bool CanUndo(const QLineEdit &edit)
{
    return edit.isUndoAvailable();
}
bool CanUndo(const QPlainTextEdit &edit)
{
    return edit.document()->isUndoAvailable();
}
bool CanUndo(const QTextEdit &edit)
{
    return edit.document()->isUndoAvailable();
}
// Counted in QChar units like QString::size(), which lets HasValue compare it with the text's
// length.
int SelLength(const QLineEdit &edit)
{
    return int(edit.selectedText().size());
}
int SelLength(const QPlainTextEdit &edit)
{
    // Line breaks come back as paragraph separators here, one character for one, so the length
    // still agrees with toPlainText().
    return int(edit.textCursor().selectedText().size());
}
int SelLength(const QTextEdit &edit)
{
    return int(edit.textCursor().selectedText().size());
}

// The page of a tab widget that holds widget, and that tab widget.
QTabWidget *TabWidgetOf(const QWidget *widget)
{
    // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent and not its parent.
    const QWidget *stack = widget->parentWidget();
    auto *tabs = stack && qobject_cast<const QStackedWidget *>(stack)
                     ? qobject_cast<QTabWidget *>(stack->parentWidget())
                     : nullptr;
    // indexOf takes a non-const pointer but does not change the widget; it confirms that the
    // widget really is a page.
    return tabs && tabs->indexOf(const_cast<QWidget *>(widget)) >= 0 ? tabs : nullptr;
}

// The position of item counted over every item of the tree, parents before children.
int AbsoluteIndex(const QTreeWidget &tree, const QTreeWidgetItem *item)
{
    // For root A with child B, followed by root C, the positions are A 0, B 1 and C 2; collapsed
    // items count too.
    int index = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&tree)); *it; ++it, ++index)
        if (*it == item)
            return index;
    return -1;
}

// The inverse of AbsoluteIndex: 1 gives B in the example there. A negative index or one past the
// end gives nullptr.
QTreeWidgetItem *ItemAt(QTreeWidget &tree, int index)
{
    QTreeWidgetItemIterator it(&tree);
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return index >= 0 ? *it : nullptr;
}

// Item pictures for a list or combo box: each item shows picture DoImageIndex(row) when item 0 has
// one, otherwise no item shows any.
template <class TItems>
void SetItemIcons(const TProxy &proxy, TImageList *images, int count, TItems setIcon)
{
    const bool withImages = images && proxy.DoImageIndex(0) >= 0;
    for (int i = 0; i < count; ++i) {
        const int index = withImages ? proxy.DoImageIndex(i) : -1;
        // An index outside the image list gives an empty icon, which also removes a picture from
        // an earlier call.
        setIcon(i, index >= 0 && index < images->Count() ? QIcon(images->Image(index)) : QIcon());
    }
}

} // namespace

template <class T>
QVariant TTextProxy<T>::GetValue() const
{
    return this->Ctrl() ? EditText(*this->Ctrl()) : QString();
}

template <class T>
void TTextProxy<T>::DoSetValue(const QVariant &value)
{
    const QString text = ProxyToText(value);
    if (this->Ctrl())
        SetEditText(*this->Ctrl(), text);
}

// textChanged also fires when the program sets the text, so DoSetValue is reported like typing.
template <class T>
QMetaObject::Connection TTextProxy<T>::Hook()
{
    return QObject::connect(this->Ctrl(), &T::textChanged, [this] { this->ControlChanged(); });
}

// Tells whether op has something to work on in the present text and selection.
template <class T>
bool TTextProxy<T>::HasValue(TEditOp op) const
{
    const T *edit = this->Ctrl();
    if (!edit)
        return false;
    const QString text = EditText(*edit);
    switch (op) {
    case opEditUndo:
        return CanUndo(*edit);
    case opEditCopy:
        return SelLength(*edit) > 0;
    case opEditPaste:
        // The clipboard is not consulted.
        return true;
    case opEditSelect:
        // Selecting all is pointless once everything is selected: for "abc" it holds with one
        // character selected and not with three.
        return !text.isEmpty() && SelLength(*edit) != text.size();
    default:
        return !text.isEmpty();
    }
}

template <class T>
void TTextProxy<T>::DoAction(TEditOp op)
{
    if (T *edit = this->Ctrl())
        ApplyEditOp(*edit, op);
}

// A button that shows an action reports nothing through its own proxy; the action's triggered
// signal is the one TProxyAction can listen to.
template <class T>
QMetaObject::Connection TClickProxy<T>::Hook()
{
    if (const auto *button = qobject_cast<const QToolButton *>(this->Ctrl());
        button && button->defaultAction())
        return {};
    return ConnectClick();
}

// The template members are defined in this file, so a class has to be listed here for its proxy to
// link; a proxy for a new kind of control needs its own line.
template class TTextProxy<QLineEdit>;
template class TTextProxy<QPlainTextEdit>;
template class TTextProxy<TButtonedEdit>;
template class TTextProxy<THexEdit>;
template class TTextProxy<TNumEdit>;
template class TTextProxy<TRealEdit>;
template class TClickProxy<QCheckBox>;
template class TClickProxy<TToggleSwitch>;
template class TClickProxy<TRadioGroup>;
template class TClickProxy<TStaticText>;
template class TClickProxy<TVirtualImage>;
template class TClickProxy<QRadioButton>;
template class TClickProxy<QPushButton>;
template class TClickProxy<QToolButton>;
template class TClickProxy<QListWidget>;
template class TClickProxy<TCheckListBox>;
template class TClickProxy<QCalendarWidget>;
template class TClickProxy<QLabel>;
template class TClickProxy<QGroupBox>;
template class TClickProxy<QTabWidget>;
template class TClickProxy<QWidget>;
template class TClickProxy<TListView>;
template class TClickProxy<QTreeWidget>;

template class TTextProxy<TRichEdit>;

// Replaces the plain text of the base template with the formatted text, as does the setter below.
QVariant TProxyRich::GetValue() const
{
    return Ctrl() ? GetRichText(*Ctrl()) : QString();
}

void TProxyRich::DoSetValue(const QVariant &value)
{
    const QString text = ProxyToText(value);
    if (Ctrl())
        SetRichText(*Ctrl(), text);
}

void TProxyButtEdit::InitImages(TImageList *images)
{
    if (!images || !Ctrl())
        return;
    Ctrl()->SetImages(images);
    Ctrl()->SetButtonImages(DoButtonImageIndex(bsNormal), DoButtonImageIndex(bsHot),
                            DoButtonImageIndex(bsPushed));
    Ctrl()->RightButton()->setVisible(true);
    // Removes every receiver of the signal, whoever connected it, so that a repeated InitImages
    // does not make one click count twice.
    QObject::disconnect(Ctrl(), &TButtonedEdit::RightButtonClick, nullptr, nullptr);
    // The connection ends with the control, but the lambda uses the proxy, which must therefore
    // live as long as clicks can arrive.
    QObject::connect(Ctrl(), &TButtonedEdit::RightButtonClick, Ctrl(), [this] { DoButtonClick(); });
}

QVariant TProxyHex::GetValue() const
{
    return Ctrl() ? Ctrl()->AsVariant() : QVariant();
}

void TProxyHex::DoSetValue(const QVariant &value)
{
    if (Ctrl())
        Ctrl()->SetAsVariant(value);
}

QVariant TProxyNum::GetValue() const
{
    return Ctrl() ? Ctrl()->AsVariant() : QVariant();
}

void TProxyNum::DoSetValue(const QVariant &value)
{
    if (Ctrl())
        Ctrl()->SetAsVariant(value);
}

// The limits are rounded to 32-bit integers, since this edit holds whole numbers.
void TProxyNum::InitType()
{
    DoInitTypes([this](const TProxyParams &params) {
        if (!Ctrl())
            return;
        Ctrl()->SetMinValue(Round<qint32>(params.Minimum));
        Ctrl()->SetMaxValue(Round<qint32>(params.Maximum));
    });
}

QVariant TProxyFloat::GetValue() const
{
    return Ctrl() ? Ctrl()->AsVariant() : QVariant();
}

void TProxyFloat::DoSetValue(const QVariant &value)
{
    if (Ctrl())
        Ctrl()->SetAsVariant(value);
}

void TProxyFloat::InitType()
{
    DoInitTypes([this](const TProxyParams &params) {
        TRealEdit *edit = Ctrl();
        if (!edit)
            return;
        edit->SetMinValue(params.Minimum);
        edit->SetMaxValue(params.Maximum);
        edit->SetPrecision(params.Precision);
        // A plain TRealEdit fails the cast and takes range and precision alone; unit and prefix
        // need the label.
        if (auto *unitEdit = qobject_cast<TUnitRealEdit *>(edit); unitEdit && unitEdit->UnitLabel()) {
            unitEdit->UnitLabel()->SetPhysUnit(params.PhysUnit);
            unitEdit->UnitLabel()->SetPrefix(params.Prefix);
        }
    });
}

QVariant TProxyCheck::GetValue() const
{
    return Ctrl() && Ctrl()->isChecked();
}

void TProxyCheck::DoSetValue(const QVariant &value)
{
    const bool checked = ProxyToBool(value);
    if (Ctrl())
        Ctrl()->setChecked(checked);
}

// toggled fires when the state really changes, by the user or by setChecked.
QMetaObject::Connection TProxyCheck::ConnectClick()
{
    return QObject::connect(Ctrl(), &QCheckBox::toggled, [this] { ControlChanged(); });
}

QVariant TProxyRadioButton::GetValue() const
{
    return Ctrl() && Ctrl()->isChecked();
}

void TProxyRadioButton::DoSetValue(const QVariant &value)
{
    const bool checked = ProxyToBool(value);
    if (Ctrl())
        Ctrl()->setChecked(checked);
}

// Also fires for the button that loses its mark when another one of the group is chosen.
QMetaObject::Connection TProxyRadioButton::ConnectClick()
{
    return QObject::connect(Ctrl(), &QRadioButton::toggled, [this] { ControlChanged(); });
}

QVariant TProxySwitch::GetValue() const
{
    return Ctrl() && Ctrl()->State() == TToggleSwitch::tssOn;
}

void TProxySwitch::DoSetValue(const QVariant &value)
{
    const int state = ProxyToInt(value);
    // The check protects the cast below: 0 and 1 pass, while 2 raises EConvertError before the
    // control is touched.
    if (state != TToggleSwitch::tssOff && state != TToggleSwitch::tssOn)
        throw EConvertError(QCoreApplication::translate(
                                "MVC.Controls.Vcl", "Der Wert \"%1\" ist kein Schalterzustand (0 oder 1).")
                                .arg(state));
    if (Ctrl())
        Ctrl()->SetState(TToggleSwitch::TState(state));
}

QMetaObject::Connection TProxySwitch::ConnectClick()
{
    return QObject::connect(Ctrl(), &TToggleSwitch::toggled, [this] { ControlChanged(); });
}

QVariant TProxyRadio::GetValue() const
{
    return Ctrl() ? Ctrl()->ItemIndex() : -1;
}

void TProxyRadio::DoSetValue(const QVariant &value)
{
    const int index = ProxyToInt(value);
    if (Ctrl())
        Ctrl()->SetItemIndex(index);
}

QMetaObject::Connection TProxyRadio::ConnectClick()
{
    return QObject::connect(Ctrl(), &TRadioGroup::ItemIndexChanged, [this] { ControlChanged(); });
}

void TProxyRadio::InitType()
{
    QStringList items;
    DoSetEditStrings(items);
    if (Ctrl())
        Ctrl()->SetItems(items);
}

// A true value presses the button, so the click signal runs as for a user; a false value does
// nothing.
void TProxyButton::DoSetValue(const QVariant &value)
{
    if (ProxyToBool(value) && Ctrl())
        Ctrl()->click();
}

QMetaObject::Connection TProxyButton::ConnectClick()
{
    return QObject::connect(Ctrl(), &QPushButton::clicked, [this] { ControlChanged(); });
}

QVariant TProxyToolButton::GetValue() const
{
    const QToolButton *button = Ctrl();
    if (!button)
        return {};
    // A button that shows text alone has its caption as value, other buttons their checked state.
    // DoSetValue makes the same distinction, and the two must stay alike.
    if (button->toolButtonStyle() == Qt::ToolButtonTextOnly)
        return button->text();
    return button->isChecked();
}

void TProxyToolButton::DoSetValue(const QVariant &value)
{
    QToolButton *button = Ctrl();
    if (!button)
        return;
    if (button->toolButtonStyle() == Qt::ToolButtonTextOnly)
        button->setText(ProxyToText(value));
    else
        button->setChecked(ProxyToBool(value));
}

// clicked is not emitted by setChecked or setText, so a value written by the program is not
// reported.
QMetaObject::Connection TProxyToolButton::ConnectClick()
{
    return QObject::connect(Ctrl(), &QToolButton::clicked, [this] { ControlChanged(); });
}

QVariant TProxyList::GetValue() const
{
    return Ctrl() ? Ctrl()->currentRow() : -1;
}

// -1 leaves no row current.
void TProxyList::DoSetValue(const QVariant &value)
{
    const int row = ProxyToInt(value);
    if (Ctrl())
        Ctrl()->setCurrentRow(row);
}

QMetaObject::Connection TProxyList::ConnectClick()
{
    return QObject::connect(Ctrl(), &QListWidget::currentRowChanged, [this] { ControlChanged(); });
}

void TProxyList::InitType()
{
    if (!Ctrl())
        return;
    QStringList items;
    DoSetEditStrings(items);
    Ctrl()->clear();
    Ctrl()->addItems(items);
    // clear() took the icons away with the old items, so the remembered image list is applied to
    // the new ones.
    InitImages(FImages);
}

void TProxyList::InitImages(TImageList *images)
{
    // Remembered even without a control or images, because InitType comes back to it.
    FImages = images;
    if (QListWidget *list = Ctrl())
        SetItemIcons(*this, images, list->count(),
                     [list](int i, const QIcon &icon) { list->item(i)->setIcon(icon); });
}

// Deleting here means clearing the choice, not removing an item, and is offered just where the
// list may have no choice.
bool TProxyList::CanOperate(TEditOp op) const
{
    return op == opEditDelete && Options().contains(poListAllowNull);
}

bool TProxyList::HasValue(TEditOp) const
{
    return Ctrl() && Ctrl()->currentRow() >= 0;
}

void TProxyList::DoAction(TEditOp op)
{
    if (op == opEditDelete && Ctrl())
        Ctrl()->setCurrentRow(-1);
}

// Keeps the value and changes the connected signal when it switches between a list of checks and a
// single row.
void TProxyCheckList::StoreValue(const QVariant &value)
{
    // Compared with the mode in force before FValue is replaced.
    const bool kindChanges = (value.typeId() == QMetaType::QVariantList) != ArrayMode();
    FValue = value;
    // The mode decides the signal.
    if (kindChanges)
        Rehook();
}

QVariant TProxyCheckList::GetValue() const
{
    const TCheckListBox *list = Ctrl();
    if (!ArrayMode())
        return list ? list->ItemIndex() : -1;
    // The stored list fixes the length of the answer: with three stored checks and five rows,
    // three are read. Without a control they read as false.
    QVariantList checks = FValue.toList();
    for (int i = 0; i < checks.size(); ++i)
        checks[i] = list && list->Checked(i);
    FValue = checks;
    return FValue;
}

void TProxyCheckList::DoSetValue(const QVariant &value)
{
    TCheckListBox *list = Ctrl();
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList checks = value.toList();
        std::vector<bool> states;
        // The checks are converted before anything is stored or shown, so a conversion that throws
        // leaves value and control as they were.
        for (const QVariant &check : checks)
            states.push_back(ProxyToBool(check));
        // Stored first, so that the signal of the new mode is connected before the marks change.
        StoreValue(value);
        // Rows beyond the given checks keep their marks: two values touch rows 0 and 1.
        for (int i = 0; list && i < int(states.size()); ++i)
            list->SetChecked(i, states[size_t(i)]);
    } else {
        const int index = ProxyToInt(value);
        StoreValue(value);
        if (list)
            list->SetItemIndex(index);
    }
}

// In array mode the check marks count as the value, otherwise the current row does.
QMetaObject::Connection TProxyCheckList::ConnectClick()
{
    if (ArrayMode())
        return QObject::connect(Ctrl(), &TCheckListBox::ClickCheck, [this] { ControlChanged(); });
    return QObject::connect(Ctrl(), &QListWidget::currentRowChanged, [this] { ControlChanged(); });
}

void TProxyCheckList::InitType()
{
    QStringList items;
    DoSetEditStrings(items);
    if (Ctrl())
        Ctrl()->SetItems(items);
}

bool TProxyCheckList::CanOperate(TEditOp op) const
{
    return op == opEditDelete && Options().contains(poListAllowNull);
}

// One mark among the rows covered by the stored list is enough.
bool TProxyCheckList::HasValue(TEditOp) const
{
    if (!ArrayMode() || !Ctrl())
        return false;
    for (int i = 0; i < int(FValue.toList().size()); ++i)
        if (Ctrl()->Checked(i))
            return true;
    return false;
}

void TProxyCheckList::DoAction(TEditOp op)
{
    if (op == opEditDelete)
        StoreValue(VarNull());
}

// Answers the index for vtIndex; otherwise the index of the item whose text is shown, or the text
// itself when no item has it. Text typed as "Foo" that equals item 2 gives 2, and an unknown "Foo"
// gives "Foo".
QVariant TProxyCombo::GetValue() const
{
    const QComboBox *combo = Ctrl();
    if (!combo)
        return {};
    if (ValueType() == vtIndex)
        return combo->currentIndex();
    const QString text = combo->currentText();
    // The whole text must match, case included; among equal items the first one counts.
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return index >= 0 ? QVariant(index) : QVariant(text);
}

void TProxyCombo::DoSetValue(const QVariant &value)
{
    QComboBox *combo = Ctrl();
    // A number is taken as an index even when the value type is not vtIndex.
    if (ValueType() == vtIndex || VariantIsNumeric(value)) {
        const int index = ProxyToInt(value);
        if (combo)
            combo->setCurrentIndex(index);
        return;
    }
    const QString text = ProxyToText(value);
    if (!combo)
        return;
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    // A text that no item has gives -1, which clears the selection.
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Determined before setCurrentIndex, which emits the signal itself when the index changes; the
    // extra emit below would otherwise report it twice.
    const bool same = index == combo->currentIndex();
    combo->setCurrentIndex(index);
    // As after a user's choice: the change is reported even when the selection stays.
    if (same)
        emit combo->currentIndexChanged(index);
    emit combo->activated(index);
}

QMetaObject::Connection TProxyCombo::Hook()
{
    // Decided when the hook is made: an editable box reports each change of its text, typing
    // included, a list box just a new index.
    if (Ctrl()->isEditable())
        return QObject::connect(Ctrl(), &QComboBox::editTextChanged, [this] { ControlChanged(); });
    return QObject::connect(Ctrl(), &QComboBox::currentIndexChanged, [this] { ControlChanged(); });
}

void TProxyCombo::InitType()
{
    if (!Ctrl())
        return;
    QStringList items;
    DoSetEditStrings(items);
    // Clearing and refilling move the current index, which would otherwise be reported as a user's
    // change.
    const QSignalBlocker blocker(Ctrl());
    Ctrl()->clear();
    Ctrl()->addItems(items);
}

void TProxyCombo::InitImages(TImageList *images)
{
    QComboBox *combo = Ctrl();
    if (!combo)
        return;
    // Only a list combo box shows pictures.
    SetItemIcons(*this, combo->isEditable() ? nullptr : images, combo->count(),
                 [combo](int i, const QIcon &icon) { combo->setItemIcon(i, icon); });
}

// A box with a fixed list offers no text operations, and undo is left out for the editable one
// too.
bool TProxyCombo::CanOperate(TEditOp op) const
{
    return Ctrl() && Ctrl()->isEditable() && op != opEditUndo;
}

bool TProxyCombo::HasValue(TEditOp op) const
{
    if (!Ctrl())
        return false;
    const QString text = Ctrl()->currentText();
    const QLineEdit *edit = Ctrl()->lineEdit();
    switch (op) {
    case opEditPaste:
        return true;
    case opEditSelect:
        // Without a line edit nothing can be selected, so any text counts as not fully selected.
        return !text.isEmpty() && (!edit || edit->selectedText().size() != text.size());
    default:
        return !text.isEmpty();
    }
}

QVariant TProxyDateTime::GetValue() const
{
    return Ctrl() ? QVariant(Ctrl()->dateTime()) : QVariant();
}

void TProxyDateTime::DoSetValue(const QVariant &value)
{
    const QDateTime dateTime = ProxyToDateTime(value);
    if (Ctrl())
        Ctrl()->setDateTime(dateTime);
}

QMetaObject::Connection TProxyDateTime::Hook()
{
    return QObject::connect(Ctrl(), &QDateTimeEdit::dateTimeChanged, [this] { ControlChanged(); });
}

QVariant TProxyDate::GetValue() const
{
    return Ctrl() ? QVariant(Ctrl()->date()) : QVariant();
}

void TProxyDate::DoSetValue(const QVariant &value)
{
    // The time of day in the value is dropped; TProxyTime drops the date in the same way.
    const QDate date = ProxyToDateTime(value).date();
    if (Ctrl())
        Ctrl()->setDate(date);
}

QMetaObject::Connection TProxyDate::Hook()
{
    return QObject::connect(Ctrl(), &QDateEdit::dateChanged, [this] { ControlChanged(); });
}

QVariant TProxyTime::GetValue() const
{
    return Ctrl() ? QVariant(Ctrl()->time()) : QVariant();
}

void TProxyTime::DoSetValue(const QVariant &value)
{
    const QTime time = ProxyToDateTime(value).time();
    if (Ctrl())
        Ctrl()->setTime(time);
}

QMetaObject::Connection TProxyTime::Hook()
{
    return QObject::connect(Ctrl(), &QTimeEdit::timeChanged, [this] { ControlChanged(); });
}

QVariant TProxyCalend::GetValue() const
{
    // An empty picker is a null value, not an invalid date.
    if (!Ctrl() || Ctrl()->IsEmpty())
        return VarNull();
    return Ctrl()->Date();
}

void TProxyCalend::DoSetValue(const QVariant &value)
{
    // Null, empty and blank text such as "  " mean no date and bypass the conversion; the invalid
    // QDate then empties the picker.
    const bool clear = VarIsNullOrEmpty(value) ||
                       (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    const QDate date = clear ? QDate() : ProxyToDateTime(value).date();
    if (Ctrl())
        Ctrl()->SetDate(date);
}

QMetaObject::Connection TProxyCalend::Hook()
{
    return QObject::connect(Ctrl(), &TCalendarPicker::DateChanged, [this] { ControlChanged(); });
}

QVariant TProxyCalendar::GetValue() const
{
    return Ctrl() ? QVariant(Ctrl()->selectedDate()) : QVariant();
}

void TProxyCalendar::DoSetValue(const QVariant &value)
{
    const QDate date = ProxyToDateTime(value).date();
    if (Ctrl())
        Ctrl()->setSelectedDate(date);
}

QMetaObject::Connection TProxyCalendar::ConnectClick()
{
    return QObject::connect(Ctrl(), &QCalendarWidget::selectionChanged, [this] { ControlChanged(); });
}

QVariant TProxyImage::GetValue() const
{
    const QLabel *label = Ctrl();
    const bool loaded = label && !label->pixmap().isNull();
    // The placeholder tells that there is a picture without encoding it.
    if (Options().contains(poNoImageData))
        return loaded ? QStringLiteral("<Image>") : QString();
    if (!loaded)
        return VarNull();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bytes are a fresh PNG encoding of the shown pixmap, whatever format was loaded.
    label->pixmap().save(&buffer, "PNG");
    return bytes;
}

void TProxyImage::DoSetValue(const QVariant &value)
{
    QLabel *label = Ctrl();
    // With poNoImageData the value read is a mere placeholder, so writing it back must not clear
    // the picture.
    if (Options().contains(poNoImageData) || !label)
        return;
    QPixmap pixmap;
    // Values other than bytes, and bytes that Qt cannot decode, leave the pixmap null, which
    // clears the label.
    if (value.typeId() == QMetaType::QByteArray)
        pixmap.loadFromData(value.toByteArray());
    if (pixmap.isNull())
        label->clear();
    else
        label->setPixmap(pixmap);
}

template <class T>
QVariant TCaptionProxy<T>::GetValue() const
{
    return this->Ctrl() ? this->Ctrl()->text() : QString();
}

template <class T>
void TCaptionProxy<T>::DoSetValue(const QVariant &value)
{
    const QString text = ProxyToText(value);
    if (this->Ctrl())
        this->Ctrl()->setText(text);
}

// Needed for linking, as with the instantiations above.
template class TCaptionProxy<QLabel>;
template class TCaptionProxy<TStaticText>;

QMetaObject::Connection TProxyStaticText::ConnectClick()
{
    return QObject::connect(Ctrl(), &TStaticText::Clicked, [this] { ControlChanged(); });
}

QVariant TProxyVirtImage::GetValue() const
{
    const TVirtualImage *image = Ctrl();
    // Reading follows the value type, while the setter follows the kind of value it gets: a number
    // is an index, the rest a name.
    if (ValueType() == vtIndex)
        return image ? image->ImageIndex() : -1;
    return image ? image->ImageName() : QString();
}

void TProxyVirtImage::DoSetValue(const QVariant &value)
{
    if (VariantIsNumeric(value)) {
        const int index = ProxyToInt(value);
        if (Ctrl())
            Ctrl()->SetImageIndex(index);
        return;
    }
    const QString name = ProxyToText(value);
    if (Ctrl())
        Ctrl()->SetImageName(name);
}

QMetaObject::Connection TProxyVirtImage::ConnectClick()
{
    return QObject::connect(Ctrl(), &TVirtualImage::Clicked, [this] { ControlChanged(); });
}

QVariant TProxyPanel::GetValue() const
{
    return Ctrl() ? Ctrl()->title() : QString();
}

void TProxyPanel::DoSetValue(const QVariant &value)
{
    const QString text = ProxyToText(value);
    if (Ctrl())
        Ctrl()->setTitle(text);
}

QMetaObject::Connection TProxyPanel::ConnectClick()
{
    // A group box emits clicked through its check box, so a box that is not checkable reports
    // nothing.
    return QObject::connect(Ctrl(), &QGroupBox::clicked, [this] { ControlChanged(); });
}

QVariant TProxyPage::GetValue() const
{
    return Ctrl() ? Ctrl()->currentIndex() : -1;
}

// A number chooses the page by position, a text by the page widget's object name without regard to
// case. A name that finds no page raises EMvcError, as does a name when there is no control.
void TProxyPage::DoSetValue(const QVariant &value)
{
    QTabWidget *tabs = Ctrl();
    if (VariantIsNumeric(value)) {
        const int index = ProxyToInt(value);
        if (tabs)
            tabs->setCurrentIndex(index);
        return;
    }
    const QString name = ProxyToText(value);
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->widget(i)->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
    throw EMvcError(QCoreApplication::translate("MVC.Controls.Vcl", "Page not found"));
}

QMetaObject::Connection TProxyPage::ConnectClick()
{
    return QObject::connect(Ctrl(), &QTabWidget::currentChanged, [this] { ControlChanged(); });
}

QVariant TProxySheet::GetValue() const
{
    return Ctrl() ? Ctrl()->objectName() : QString();
}

// The value itself does not matter: setting one brings the page to the front. A widget that is not
// a tab page is left alone.
void TProxySheet::DoSetValue(const QVariant &)
{
    if (!Ctrl())
        return;
    if (QTabWidget *tabs = TabWidgetOf(Ctrl()))
        tabs->setCurrentWidget(Ctrl());
}

QVariant TProxyListView::GetValue() const
{
    const TListView *list = Ctrl();
    // No current item gives -1, and so does a current item below the top level.
    return list ? list->indexOfTopLevelItem(list->currentItem()) : -1;
}

void TProxyListView::DoSetValue(const QVariant &value)
{
    const int row = ProxyToInt(value);
    // A row that does not exist gives a null item, which leaves nothing current.
    if (TListView *list = Ctrl())
        list->setCurrentItem(list->topLevelItem(row));
}

QMetaObject::Connection TProxyListView::ConnectClick()
{
    return QObject::connect(Ctrl(), &QTreeWidget::currentItemChanged, [this] { ControlChanged(); });
}

QVariant TProxyTreeView::GetValue() const
{
    const QTreeWidget *tree = Ctrl();
    // No current item is null here and not -1, unlike in the list proxies.
    if (!tree || !tree->currentItem())
        return VarNull();
    return AbsoluteIndex(*tree, tree->currentItem());
}

void TProxyTreeView::DoSetValue(const QVariant &value)
{
    const int index = ProxyToInt(value);
    // Takes the index as GetValue counts it, over parents and children together; an index without
    // item clears the current one.
    if (QTreeWidget *tree = Ctrl())
        tree->setCurrentItem(ItemAt(*tree, index));
}

QMetaObject::Connection TProxyTreeView::ConnectClick()
{
    return QObject::connect(Ctrl(), &QTreeWidget::currentItemChanged, [this] { ControlChanged(); });
}

QVariant TProxyTrackBar::GetValue() const
{
    return Ctrl() ? Ctrl()->value() : 0;
}

void TProxyTrackBar::DoSetValue(const QVariant &value)
{
    const int position = ProxyToInt(value);
    if (Ctrl())
        Ctrl()->setValue(position);
}

QMetaObject::Connection TProxyTrackBar::Hook()
{
    // Fires for positions set by the program as well as for dragging.
    return QObject::connect(Ctrl(), &QSlider::valueChanged, [this] { ControlChanged(); });
}

QVariant TProxyProgressBar::GetValue() const
{
    return Ctrl() ? Ctrl()->value() : 0;
}

void TProxyProgressBar::DoSetValue(const QVariant &value)
{
    const int position = ProxyToInt(value);
    if (Ctrl())
        Ctrl()->setValue(position);
}

QMetaObject::Connection TProxyProgressBar::Hook()
{
    return QObject::connect(Ctrl(), &QProgressBar::valueChanged, [this] { ControlChanged(); });
}

QVariant TProxyFileDialg::GetValue() const
{
    // Of several selected files the first is the value; with none it is an empty string.
    return Ctrl() ? Ctrl()->selectedFiles().value(0) : QString();
}

void TProxyFileDialg::DoSetValue(const QVariant &value)
{
    const QString fileName = ProxyToText(value);
    if (Ctrl())
        Ctrl()->selectFile(fileName);
}

QVariant TProxyRichDialog::GetValue() const
{
    return Ctrl() ? GetRichText(*Ctrl()->Editor()) : QString();
}

void TProxyRichDialog::DoSetValue(const QVariant &value)
{
    const QString text = ProxyToText(value);
    if (Ctrl())
        SetRichText(*Ctrl()->Editor(), text);
}

void TProxyRichDialog::DoSetCaption(const QString &value)
{
    if (Ctrl())
        Ctrl()->setWindowTitle(value);
}

QVariant TProxyPicture::GetValue() const
{
    return Ctrl() ? Ctrl()->ImageData() : QVariant();
}

void TProxyPicture::DoSetValue(const QVariant &value)
{
    if (Ctrl())
        Ctrl()->SetImageData(value);
}

QVariant TProxyPictFile::GetValue() const
{
    return Ctrl() ? Ctrl()->FileName() : QString();
}

void TProxyPictFile::DoSetValue(const QVariant &value)
{
    const QString fileName = ProxyToText(value);
    if (Ctrl())
        Ctrl()->SetFileName(fileName);
}

// An action has no value of its own, just an enabled state and a trigger.
QVariant TProxyAction::GetValue() const
{
    return VarNull();
}

bool TProxyAction::GetEnabled() const
{
    return Ctrl() && Ctrl()->isEnabled();
}

void TProxyAction::DoSetEnabled(bool value)
{
    if (Ctrl())
        Ctrl()->setEnabled(value);
}

QMetaObject::Connection TProxyAction::Hook()
{
    // Without the option the empty connection means that triggering the action is not reported.
    if (!Options().contains(poActionNotify))
        return {};
    return QObject::connect(Ctrl(), &QAction::triggered, [this] { ControlChanged(); });
}

namespace {

using TMake = std::unique_ptr<TProxy> (*)(QObject *control);

// The control type comes from the proxy's own Ctrl(). The cast is unchecked, so the test in the
// same table row must guarantee that type.
template <class TP>
std::unique_ptr<TProxy> Make(QObject *control)
{
    using TControl = std::remove_pointer_t<decltype(std::declval<TP>().Ctrl())>;
    return std::make_unique<TP>(static_cast<TControl *>(control));
}

// Also true for derived classes, which is why the order of the table matters.
template <class T>
bool Is(const QObject *control)
{
    return qobject_cast<const T *>(control) != nullptr;
}

// Judged at the moment the proxy is built: a label without a pixmap gets the caption proxy, even
// if a picture is set later.
bool IsPicture(const QObject *control)
{
    const auto *label = qobject_cast<const QLabel *>(control);
    return label && !label->pixmap().isNull();
}

// Such a button stands for a separator action, and its table row gives it no proxy.
bool IsSeparatorButton(const QObject *control)
{
    const auto *button = qobject_cast<const QToolButton *>(control);
    return button && button->defaultAction() && button->defaultAction()->isSeparator();
}

bool IsTabPage(const QObject *control)
{
    const auto *widget = qobject_cast<const QWidget *>(control);
    return widget && TabWidgetOf(widget);
}

// The first row whose test matches decides; a row without Make answers nullptr. EditToo: the row also
// holds for lfEdit.
struct TProxyRow
{
    bool (*Matches)(const QObject *control);
    TMake Make;
    bool EditToo;
};

// Special classes must stand before their bases: QFileDialog before QDialog, QDateEdit and
// QTimeEdit before QDateTimeEdit, TListView before QTreeWidget, TCheckListBox before QListWidget
// and a label with a picture before QLabel. The tab page test is near the end, so a group box used
// as a page is still a group box. The array's size must grow with each added row.
const std::array<TProxyRow, 39> ProxyRows = {{
    {Is<QAction>, Make<TProxyAction>, false},
    {Is<QFileDialog>, Make<TProxyFileDialg>, true},
    {Is<TEditPicture>, Make<TProxyPicture>, true},
    {Is<TRichEditor>, Make<TProxyRichDialog>, true},
    {Is<QDialog>, nullptr, false},
    {Is<TStaticText>, Make<TProxyStaticText>, false},
    {IsPicture, Make<TProxyImage>, false},
    {Is<TVirtualImage>, Make<TProxyVirtImage>, false},
    {Is<QLabel>, Make<TProxyLabel>, false},
    {IsSeparatorButton, nullptr, false},
    {Is<QToolButton>, Make<TProxyToolButton>, true},
    {Is<TNumEdit>, Make<TProxyNum>, true},
    {Is<TRealEdit>, Make<TProxyFloat>, true},
    {Is<TButtonedEdit>, Make<TProxyButtEdit>, true},
    {Is<THexEdit>, Make<TProxyHex>, true},
    {Is<QLineEdit>, Make<TProxyText>, true},
    {Is<TRichEdit>, Make<TProxyRich>, true},
    {Is<QPlainTextEdit>, Make<TProxyMemo>, true},
    {Is<QCheckBox>, Make<TProxyCheck>, true},
    {Is<QPushButton>, Make<TProxyButton>, true},
    {Is<QRadioButton>, Make<TProxyRadioButton>, true},
    {Is<TToggleSwitch>, Make<TProxySwitch>, true},
    {Is<TCheckListBox>, Make<TProxyCheckList>, true},
    {Is<QListWidget>, Make<TProxyList>, true},
    {Is<QComboBox>, Make<TProxyCombo>, true},
    {Is<TListView>, Make<TProxyListView>, true},
    {Is<QTreeWidget>, Make<TProxyTreeView>, true},
    {Is<TCalendarPicker>, Make<TProxyCalend>, true},
    {Is<QDateEdit>, Make<TProxyDate>, true},
    {Is<QTimeEdit>, Make<TProxyTime>, true},
    {Is<QDateTimeEdit>, Make<TProxyDateTime>, true},
    {Is<QCalendarWidget>, Make<TProxyCalendar>, true},
    {Is<QTabWidget>, Make<TProxyPage>, true},
    {Is<QSlider>, Make<TProxyTrackBar>, true},
    {Is<QProgressBar>, Make<TProxyProgressBar>, false},
    {Is<TRadioGroup>, Make<TProxyRadio>, true},
    {Is<QGroupBox>, Make<TProxyPanel>, false},
    {IsTabPage, Make<TProxySheet>, false},
    {[](const QObject *) { return true; }, nullptr, false},
}};

} // namespace

// The caller owns the proxy but not the control. nullptr means that there is no control or that
// its row offers no proxy for this filter.
std::unique_ptr<TProxy> TLink::BuildProxy(QObject *control, TFilter filter)
{
    if (!control)
        return nullptr;
    for (const TProxyRow &row : ProxyRows) {
        if (!row.Matches(control))
            continue;
        // The first match is final even when it gives nothing: under lfEdit a plain QLabel ends
        // here and is not tried against later rows, while a QDateEdit gets its TProxyDate.
        if (!row.Make || (filter == lfEdit && !row.EditToo))
            return nullptr;
        return row.Make(control);
    }
    return nullptr;
}
