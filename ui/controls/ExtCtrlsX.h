#pragma once

#include "foundation/physics/Physics.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QAbstractItemModel;

enum TLabelPosition
{
    lpAbove,
    lpBelow,
    lpLeft,
    lpRight
};

// A label that belongs to an input control (its focus control): it sits beside the control and moves,
// hides, enables, changes parent and layout direction with it, and while it has no caption of its own
// it shows the control's object name. It is a sibling of the control in the control's parent and is
// deleted with the control. Without a focus control it is an ordinary label.
class TSubLabelBasic : public QLabel
{
    Q_OBJECT

public:
    // A sub-label of control (nullptr for a free-standing label) with the object name name, above the
    // control at 3 pixels.
    TSubLabelBasic(QWidget *control, const QString &name, QWidget *parent = nullptr);

    QWidget *FocusControl() const { return m_control; }

    QString Caption() const { return text(); }
    // A non-empty caption is the label's own; an empty one gives the label back to the default caption.
    void SetCaption(const QString &caption);
    bool IsCaptionStored() const { return m_isCaptionStored; }

    // Kept hidden whatever the control does.
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool hidden);
    TLabelPosition Position() const { return m_position; }
    void SetPosition(TLabelPosition position);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    // A size of its own; the label stays at its place beside the control.
    void SetLabelSize(int width, int height);

    // The control's name as caption while the label has none of its own (empty while hidden).
    void AutoCaption();
    // Places the label by Position and Spacing: above and below left-aligned with the control, left and
    // right vertically centred on it.
    void AdjustLabelPos();
    // Hidden hides; otherwise the label is shown exactly when the control is not hidden. The default
    // caption follows (empty while hidden).
    void AdjustHidden();

protected:
    // The caption while the label has none of its own: the control's name, or the label's own name.
    virtual QString GetDefaultCaption() const;
    // Sets a caption that the label shows as its own, sized to fit.
    void ShowCaption(const QString &caption);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FollowParent();

    QPointer<QWidget> m_control;
    bool m_hidden = false;
    TLabelPosition m_position = lpAbove;
    int m_spacing = 3;
    bool m_isCaptionStored = false;
};

// The caption label of a labelled control.
class TSubLabel : public TSubLabelBasic
{
    Q_OBJECT

public:
    explicit TSubLabel(QWidget *control);
};

// A label that shows a physical unit: the unit's symbol, or with ShowPrefix the symbol with its
// decimal prefix (kg). Its caption always counts as its own.
class TUnitSubLabelBasic : public TSubLabelBasic
{
    Q_OBJECT

public:
    TUnitSubLabelBasic(QWidget *control, const QString &name, QWidget *parent = nullptr);

    TPhysUnit PhysUnit() const { return m_physUnit; }
    void SetPhysUnit(TPhysUnit unit);
    TPrefix Prefix() const { return m_prefix; }
    void SetPrefix(TPrefix prefix);
    bool ShowPrefix() const { return m_showPrefix; }
    void SetShowPrefix(bool showPrefix);

private:
    void RefreshCaption();

    TPhysUnit m_physUnit = puKilogramm;
    TPrefix m_prefix = pfKilo;
    bool m_showPrefix = false;
};

// A free-standing unit label, placed by its owner like any label.
class TUnitLabel : public TUnitSubLabelBasic
{
    Q_OBJECT

public:
    explicit TUnitLabel(QWidget *parent = nullptr);
};

// The unit label of a control, right of it at 3 pixels.
class TUnitSubLabel : public TUnitSubLabelBasic
{
    Q_OBJECT

public:
    explicit TUnitSubLabel(QWidget *control);
};

// The caption label of a labelled control and the properties that reach it. The label is made with the
// control and goes with it; EditLabel() is nullptr once someone deleted the label.
class TLabelledControl
{
public:
    TSubLabel *EditLabel() const { return m_editLabel; }
    bool LabelVisible() const;
    void SetLabelVisible(bool visible);
    TLabelPosition LabelPosition() const;
    void SetLabelPosition(TLabelPosition position);
    int LabelSpacing() const;
    void SetLabelSpacing(int spacing);

protected:
    explicit TLabelledControl(QWidget *control);
    ~TLabelledControl() = default;
    TLabelledControl(const TLabelledControl &) = delete;
    TLabelledControl &operator=(const TLabelledControl &) = delete;

private:
    QPointer<TSubLabel> m_editLabel;
};

// A line edit with its caption label and, where a descendant makes one, a unit label.
class TLabelEditBasic : public QLineEdit, public TLabelledControl
{
    Q_OBJECT

public:
    explicit TLabelEditBasic(QWidget *parent = nullptr);

    // The grey hint shown while the edit is empty.
    QString CueBannerText() const { return placeholderText(); }
    void SetCueBannerText(const QString &text) { setPlaceholderText(text); }

protected:
    // The unit label; nullptr unless a descendant made one.
    TSubLabelBasic *EditLabel2() const { return m_editLabel2; }
    // Takes label, a sub-label of this edit, as the unit label.
    void SetEditLabel2(TSubLabelBasic *label) { m_editLabel2 = label; }
    // lpRight and 3 without a unit label, whose absence also makes writing them do nothing.
    TLabelPosition UnitPosition() const;
    void SetUnitPosition(TLabelPosition position);
    int UnitSpacing() const;
    void SetUnitSpacing(int spacing);

private:
    QPointer<TSubLabelBasic> m_editLabel2;
};

// The labelled edit for free text.
class TLabelEdit : public TLabelEditBasic
{
    Q_OBJECT

public:
    using TLabelEditBasic::TLabelEditBasic;
};

enum TOwnerDrawStateFlag
{
    odDisabled = 0x1
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerDrawState)

// A combo box with its caption label whose owner can disable single items: a disabled item is drawn
// grey and can be chosen neither with the mouse nor with the keyboard; setting the index from code still
// works.
class TLabelComboBox : public QComboBox, public TLabelledControl
{
    Q_OBJECT

public:
    // Asked for the state of item index, starting from the empty set, whenever the list shows or
    // offers the item.
    using TOnItemState = std::function<void(int index, TOwnerDrawState &state)>;

    explicit TLabelComboBox(QWidget *parent = nullptr);

    const TOnItemState &OnItemState() const { return m_onItemState; }
    void SetOnItemState(TOnItemState handler);
    // The state the owner gives item index; empty without a handler.
    TOwnerDrawState ItemState(int index) const;

private:
    TOnItemState m_onItemState;
};

enum TDateTimeKind
{
    dtkDate,
    dtkTime
};

enum TDTDateFormat
{
    dfShort,
    dfLong
};

// A date or time edit with its caption label. It shows the date-time in Format when one is set, else in
// the user's long time format (kind time) or long or short date format (kind date).
class TLabelDateTimePicker : public QDateTimeEdit, public TLabelledControl
{
    Q_OBJECT

public:
    explicit TLabelDateTimePicker(QWidget *parent = nullptr);

    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    TDTDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(TDTDateFormat format);
    // A format of QDateTime::toString; empty for the user's formats.
    QString Format() const { return m_format; }
    void SetFormat(const QString &format);

    // The date-time as the edit shows it.
    QString AsString() const;

private:
    QString EffectiveFormat() const;
    void UpdateDisplay();

    TDateTimeKind m_kind = dtkDate;
    TDTDateFormat m_dateFormat = dfShort;
    QString m_format;
};
