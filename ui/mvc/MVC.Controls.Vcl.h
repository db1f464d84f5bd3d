#pragma once

#include "ui/controls/ButtonedEdit.h"
#include "ui/controls/CalendarPicker.h"
#include "ui/controls/CheckListBox.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/Edit.Image.h"
#include "ui/controls/Edits.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/RichEditX.h"
#include "ui/controls/StaticText.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/controls/VirtualImage.h"
#include "ui/mvc/MVC.Proxy.Vcl.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

// One proxy class per kind of control, and TLink::BuildProxy, which picks the class for a control.
// Values: texts for edits and labels, item indexes for lists, radio groups, combo boxes, tab widgets and
// sliders, booleans for check boxes, radio buttons and switches, dates and times as QDate, QTime and
// QDateTime.

// Edits: the value is the text; the edit menu works through the edit's own operations.
template <class T>
class TTextProxy : public TProxyBase<T>
{
public:
    using TProxyBase<T>::TProxyBase;

    bool HasValue(TEditOp op) const override;
    void InitMenu() override { this->InstallEditMenu(); }
    void DoAction(TEditOp op) override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

// Controls that report by click. A tool button that stands for an action keeps the action's wiring and
// is never connected.
template <class T>
class TClickProxy : public TProxyBase<T>
{
public:
    using TProxyBase<T>::TProxyBase;

protected:
    QMetaObject::Connection Hook() final;
    // The control's change signal connected to ControlChanged; none by default.
    virtual QMetaObject::Connection ConnectClick() { return {}; }
};

class TProxyText : public TTextProxy<QLineEdit>
{
public:
    using TTextProxy::TTextProxy;
};

class TProxyMemo : public TTextProxy<QPlainTextEdit>
{
public:
    using TTextProxy::TTextProxy;
};

class TProxyButtEdit : public TTextProxy<TButtonedEdit>
{
public:
    using TTextProxy::TTextProxy;
    // The button shows the pictures OnButtonImageIndex names and its click calls OnButtonClick.
    void InitImages(TImageList *images) override;
};

// The validating edits exchange their typed value (Null while empty).
class TProxyHex : public TTextProxy<THexEdit>
{
public:
    using TTextProxy::TTextProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

class TProxyNum : public TTextProxy<TNumEdit>
{
public:
    using TTextProxy::TTextProxy;
    // Minimum and maximum rounded to integers; ERangeError when they do not fit.
    void InitType() override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

class TProxyFloat : public TTextProxy<TRealEdit>
{
public:
    using TTextProxy::TTextProxy;
    // Limits and precision; a unit edit's label takes the unit and prefix.
    void InitType() override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

// RTF when the edit has formatted text, plain text otherwise, empty for an empty edit.
class TProxyRich : public TTextProxy<TRichEdit>
{
public:
    using TTextProxy::TTextProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

class TProxyCheck : public TClickProxy<QCheckBox>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

class TProxyRadioButton : public TClickProxy<QRadioButton>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// True when on; 0 turns the switch off, 1 on, any other value raises EConvertError.
class TProxySwitch : public TClickProxy<TToggleSwitch>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// The chosen item, -1 for none; the items come from the link.
class TProxyRadio : public TClickProxy<TRadioGroup>
{
public:
    using TClickProxy::TClickProxy;

    void InitType() override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// Always true; writing true presses the button.
class TProxyButton : public TClickProxy<QPushButton>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override { return true; }
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// A text-only button: its text; any other button: whether it is down (checked).
class TProxyToolButton : public TClickProxy<QToolButton>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// The current row; -1 for none. With poListAllowNull the edit menu's delete clears the selection.
class TProxyList : public TClickProxy<QListWidget>
{
public:
    using TClickProxy::TClickProxy;

    void InitType() override;
    void InitMenu() override { InstallEditMenu(); }
    // Each item shows the picture OnImageIndex names for it, when item 0 has one.
    void InitImages(TImageList *images) override;
    bool CanOperate(TEditOp op) const override;
    bool HasValue(TEditOp op) const override;
    void DoAction(TEditOp op) override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;

private:
    TImageList *FImages = nullptr;
};

// A list value (one boolean per item) checks the items and connects to the check boxes; any other value
// is the current row and connects to the selection.
class TProxyCheckList : public TClickProxy<TCheckListBox>
{
public:
    using TClickProxy::TClickProxy;

    void InitType() override;
    void InitMenu() override { InstallEditMenu(); }
    bool CanOperate(TEditOp op) const override;
    bool HasValue(TEditOp op) const override;
    void DoAction(TEditOp op) override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;

private:
    bool ArrayMode() const { return FValue.typeId() == QMetaType::QVariantList; }
    void StoreValue(const QVariant &value);

    // const: reading the value writes the items' checks into it.
    mutable QVariant FValue;
};

// An item's index when the text is one of the items, else the text (vtIndex: always the index). A
// number selects by index; a text is shown by an editable combo box and selects the item of that text
// in a list combo box, or none, raising the change signals as after a user's choice.
class TProxyCombo : public TProxyBase<QComboBox>
{
public:
    using TProxyBase::TProxyBase;

    void InitType() override;
    void InitMenu() override { InstallEditMenu(); }
    void InitImages(TImageList *images) override;
    bool CanOperate(TEditOp op) const override;
    bool HasValue(TEditOp op) const override;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

class TProxyDateTime : public TProxyBase<QDateTimeEdit>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

class TProxyDate : public TProxyBase<QDateEdit>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

class TProxyTime : public TProxyBase<QTimeEdit>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

// The chosen date, Null while none is chosen; Null or an empty text clears it.
class TProxyCalend : public TProxyBase<TCalendarPicker>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

class TProxyCalendar : public TClickProxy<QCalendarWidget>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// A label showing a picture: the picture as PNG bytes (Null when empty); with poNoImageData "<Image>" or
// an empty text, and writes are ignored.
class TProxyImage : public TClickProxy<QLabel>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

// Display only: the text of a label.
template <class T>
class TCaptionProxy : public TClickProxy<T>
{
public:
    using TClickProxy<T>::TClickProxy;
    void InitType() override { this->SetValueType(vtStatic); }

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

class TProxyLabel : public TCaptionProxy<QLabel>
{
public:
    using TCaptionProxy::TCaptionProxy;
};

// Also reports the text's clicks.
class TProxyStaticText : public TCaptionProxy<TStaticText>
{
public:
    using TCaptionProxy::TCaptionProxy;

protected:
    QMetaObject::Connection ConnectClick() override;
};

// vtIndex: the picture's index; otherwise its name. A number chooses by index, a text by name. Reports
// clicks.
class TProxyVirtImage : public TClickProxy<TVirtualImage>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

class TProxyPanel : public TClickProxy<QGroupBox>
{
public:
    using TClickProxy::TClickProxy;
    void InitType() override { SetValueType(vtStatic); }

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// The current page's index; a number or a page's object name (any letter case) chooses the page.
class TProxyPage : public TClickProxy<QTabWidget>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// A page of a tab widget: its object name; any value makes it the current page.
class TProxySheet : public TClickProxy<QWidget>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

// The row of the current item; -1 for none.
class TProxyListView : public TClickProxy<TListView>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

// The current item's position counted over all items, parents before children; Null for none.
class TProxyTreeView : public TClickProxy<QTreeWidget>
{
public:
    using TClickProxy::TClickProxy;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection ConnectClick() override;
};

class TProxyTrackBar : public TProxyBase<QSlider>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

class TProxyProgressBar : public TProxyBase<QProgressBar>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    QMetaObject::Connection Hook() override;
};

// The first selected file.
class TProxyFileDialg : public TProxyBase<QFileDialog>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

// The remarks dialog's text as RTF; its caption is the dialog's title.
class TProxyRichDialog : public TProxyBase<TRichEditor>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    void DoSetCaption(const QString &value) override;
};

// The picture editor's image data.
class TProxyPicture : public TProxyBase<TEditPicture>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
    void DoSetCaption(const QString &) override {}
};

// The picture editor's file name; only made directly, never chosen by BuildProxy.
class TProxyPictFile : public TProxyBase<TEditPicture>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &value) override;
};

// Always Null, writes do nothing; enabled is the action's. With poActionNotify the proxy reports the
// action's triggering.
class TProxyAction : public TProxyBase<QAction>
{
public:
    using TProxyBase::TProxyBase;

protected:
    QVariant GetValue() const override;
    void DoSetValue(const QVariant &) override {}
    bool GetEnabled() const override;
    void DoSetEnabled(bool value) override;
    QMetaObject::Connection Hook() override;
};

class TLink
{
public:
    // lfNone: a proxy for every supported component; lfEdit: only for components that hold a value
    // someone edits.
    enum TFilter
    {
        lfNone,
        lfEdit
    };
    // The proxy for the component, nullptr when its class is not supported or the filter excludes it.
    static std::unique_ptr<TProxy> BuildProxy(QObject *control, TFilter filter);
};
