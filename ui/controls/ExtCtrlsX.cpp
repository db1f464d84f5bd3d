/*
 * Gives controls a caption label, and edits an optional second one for a unit, that stay attached
 * without a layout. A label is a sibling of its control and watches it through an event filter,
 * copying its moves, visibility, enabled state and parent; changes of caption, position or spacing
 * end in AdjustLabelPos. TLabelledControl forwards label settings for the edit, combo box and date
 * picker. The combo box also lets a handler disable single items, and the picker derives its
 * display format from its kind, date format and own format.
 */
#include "ui/controls/ExtCtrlsX.h"

#include <QEvent>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardItemModel>

TSubLabelBasic::TSubLabelBasic(QWidget *control, const QString &name, QWidget *parent)
    : QLabel(control ? control->parentWidget() : parent), m_control(control)
{
    // The name is set before the early return because a label without a control uses it as its
    // default caption.
    setObjectName(name);
    if (!control)
        return;
    setBuddy(control);
    control->installEventFilter(this);
    connect(control, &QObject::objectNameChanged, this, &TSubLabelBasic::AutoCaption);
    // The label is a sibling of its control, so the control's parent would not take it along.
    connect(control, &QObject::destroyed, this, [this] { delete this; });
    setEnabled(control->isEnabled());
    setLayoutDirection(control->layoutDirection());
    AdjustHidden();
}

void TSubLabelBasic::SetCaption(const QString &caption)
{
    // An empty caption switches back to the automatic one: for a control named "Width",
    // SetCaption("") shows "Width" and follows later renames, while a stored caption ignores them.
    m_isCaptionStored = !caption.isEmpty();
    if (m_isCaptionStored)
        ShowCaption(caption);
    else
        AutoCaption();
}

void TSubLabelBasic::ShowCaption(const QString &caption)
{
    setText(caption);
    // The size must be right before the label is placed, since the positions above and left
    // subtract the label's own height or width.
    adjustSize();
    AdjustLabelPos();
}

void TSubLabelBasic::SetHidden(bool hidden)
{
    m_hidden = hidden;
    AdjustHidden();
}

void TSubLabelBasic::SetPosition(TLabelPosition position)
{
    m_position = position;
    AdjustLabelPos();
}

void TSubLabelBasic::SetSpacing(int spacing)
{
    m_spacing = spacing;
    AdjustLabelPos();
}

void TSubLabelBasic::SetLabelSize(int width, int height)
{
    resize(width, height);
    AdjustLabelPos();
}

void TSubLabelBasic::AutoCaption()
{
    // A hidden label gets an empty automatic caption; AdjustHidden calls here again on showing,
    // which brings the name back. A stored caption is left alone either way.
    const QString caption = m_hidden ? QString() : GetDefaultCaption();
    if (m_isCaptionStored || caption == text())
        return;
    setText(caption);
    adjustSize();
    AdjustLabelPos();
}

QString TSubLabelBasic::GetDefaultCaption() const
{
    return m_control ? m_control->objectName() : objectName();
}

// Works in the coordinates of the common parent. For a control at (100, 50) of 80 x 20, a label of
// 40 x 14 and spacing 3, above gives (100, 33), below (100, 73), left (57, 53) and right (183,
// 53). Top plus height is used because QRect::bottom() lies one pixel short of it.
void TSubLabelBasic::AdjustLabelPos()
{
    if (!m_control)
        return;
    const QRect c = m_control->geometry();
    // Division truncates toward zero, so a label higher than its control sits half a pixel higher.
    const int centredTop = c.top() + (c.height() - height()) / 2;
    switch (m_position) {
    case lpAbove:
        move(c.left(), c.top() - height() - m_spacing);
        break;
    case lpBelow:
        move(c.left(), c.top() + c.height() + m_spacing);
        break;
    case lpLeft:
        move(c.left() - width() - m_spacing, centredTop);
        break;
    case lpRight:
        move(c.left() + c.width() + m_spacing, centredTop);
        break;
    }
}

void TSubLabelBasic::AdjustHidden()
{
    // A label without a parent would become a window of its own.
    if (m_hidden || !parentWidget())
        setVisible(false);
    else if (m_control)
        setVisible(!m_control->isHidden());
    AutoCaption();
}

void TSubLabelBasic::FollowParent()
{
    // setParent hides the label, and AdjustHidden looks at the new parent, so both later calls
    // depend on this one coming first. A control that has become a window leaves the label without
    // a parent and therefore hidden.
    setParent(m_control->parentWidget());
    AdjustHidden();
    AdjustLabelPos();
}

bool TSubLabelBasic::eventFilter(QObject *watched, QEvent *event)
{
    // Only reacts and does not consume the event, so the control still handles it. The ToParent
    // events are sent when the control itself is shown or hidden, not when an ancestor is.
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            AdjustLabelPos();
            break;
        case QEvent::ShowToParent:
            AdjustLabelPos();
            AdjustHidden();
            break;
        case QEvent::HideToParent:
            AdjustHidden();
            break;
        case QEvent::EnabledChange:
            setEnabled(m_control->isEnabled());
            break;
        case QEvent::LayoutDirectionChange:
            setLayoutDirection(m_control->layoutDirection());
            break;
        case QEvent::ParentChange:
            FollowParent();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

TSubLabel::TSubLabel(QWidget *control) : TSubLabelBasic(control, QStringLiteral("SubLabel"))
{}

TUnitSubLabelBasic::TUnitSubLabelBasic(QWidget *control, const QString &name, QWidget *parent)
    : TSubLabelBasic(control, name, parent)
{
    RefreshCaption();
}

void TUnitSubLabelBasic::SetPhysUnit(TPhysUnit unit)
{
    m_physUnit = unit;
    RefreshCaption();
}

void TUnitSubLabelBasic::SetPrefix(TPrefix prefix)
{
    m_prefix = prefix;
    RefreshCaption();
}

void TUnitSubLabelBasic::SetShowPrefix(bool showPrefix)
{
    m_showPrefix = showPrefix;
    RefreshCaption();
}

// A symbol that is not empty counts as a stored caption, so renaming the control does not replace
// it. The prefix is remembered while it is not shown and reappears with SetShowPrefix(true).
void TUnitSubLabelBasic::RefreshCaption()
{
    SetCaption(m_showPrefix ? PhysSymbol(m_prefix, m_physUnit) : PhysUnitSymbol(m_physUnit));
}

TUnitLabel::TUnitLabel(QWidget *parent) : TUnitSubLabelBasic(nullptr, QStringLiteral("UnitLabel"), parent)
{}

TUnitSubLabel::TUnitSubLabel(QWidget *control) : TUnitSubLabelBasic(control, QStringLiteral("UnitLabel"))
{
    SetPosition(lpRight);
}

// Needs a control whose widget base is already built, as the label reads its parent, state and
// name at once. The control's destruction deletes the label.
TLabelledControl::TLabelledControl(QWidget *control) : m_editLabel(new TSubLabel(control))
{}

// Tells what was asked for, not what is on screen: the label of a hidden control still counts as
// visible.
bool TLabelledControl::LabelVisible() const
{
    return m_editLabel && !m_editLabel->Hidden();
}

void TLabelledControl::SetLabelVisible(bool visible)
{
    if (m_editLabel)
        m_editLabel->SetHidden(!visible);
}

TLabelPosition TLabelledControl::LabelPosition() const
{
    return m_editLabel ? m_editLabel->Position() : lpAbove;
}

void TLabelledControl::SetLabelPosition(TLabelPosition position)
{
    if (m_editLabel)
        m_editLabel->SetPosition(position);
}

int TLabelledControl::LabelSpacing() const
{
    return m_editLabel ? m_editLabel->Spacing() : 3;
}

void TLabelledControl::SetLabelSpacing(int spacing)
{
    if (m_editLabel)
        m_editLabel->SetSpacing(spacing);
}

TLabelEditBasic::TLabelEditBasic(QWidget *parent) : QLineEdit(parent), TLabelledControl(this)
{}

TLabelPosition TLabelEditBasic::UnitPosition() const
{
    return m_editLabel2 ? m_editLabel2->Position() : lpRight;
}

void TLabelEditBasic::SetUnitPosition(TLabelPosition position)
{
    if (m_editLabel2)
        m_editLabel2->SetPosition(position);
}

int TLabelEditBasic::UnitSpacing() const
{
    return m_editLabel2 ? m_editLabel2->Spacing() : 3;
}

void TLabelEditBasic::SetUnitSpacing(int spacing)
{
    if (m_editLabel2)
        m_editLabel2->SetSpacing(spacing);
}

namespace {

// The combo box's items as its owner wants them offered: items the owner disables can be neither
// chosen nor selected, and the views draw them in the disabled colours.
class TItemStateModel : public QIdentityProxyModel
{
public:
    TItemStateModel(const TLabelComboBox &combo, QAbstractItemModel *items)
        : QIdentityProxyModel(const_cast<TLabelComboBox *>(&combo)), m_combo(combo)
    {
        setSourceModel(items);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags result = QIdentityProxyModel::flags(index);
        // The handler is asked on each query and nothing is cached. If it reports odDisabled for
        // row 2, only that row loses both flags; an invalid index never reaches it.
        if (index.isValid() && m_combo.ItemState(index.row()).testFlag(odDisabled))
            result &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return result;
    }

private:
    const TLabelComboBox &m_combo;
};

} // namespace

TLabelComboBox::TLabelComboBox(QWidget *parent) : QComboBox(parent), TLabelledControl(this)
{
    // QComboBox does not take ownership of a model set from outside, so both models get the combo
    // box as parent. The single column is needed for inserted rows to have a cell for their item.
    setModel(new TItemStateModel(*this, new QStandardItemModel(0, 1, this)));
}

void TLabelComboBox::SetOnItemState(TOnItemState handler)
{
    m_onItemState = std::move(handler);
}

TOwnerDrawState TLabelComboBox::ItemState(int index) const
{
    TOwnerDrawState state;
    // The handler fills in the state; without one it stays empty and items keep their normal
    // flags.
    if (m_onItemState)
        m_onItemState(index, state);
    return state;
}

TLabelDateTimePicker::TLabelDateTimePicker(QWidget *parent) : QDateTimeEdit(parent), TLabelledControl(this)
{
    UpdateDisplay();
}

void TLabelDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    UpdateDisplay();
}

void TLabelDateTimePicker::SetDateFormat(TDTDateFormat format)
{
    m_dateFormat = format;
    UpdateDisplay();
}

void TLabelDateTimePicker::SetFormat(const QString &format)
{
    m_format = format;
    UpdateDisplay();
}

QString TLabelDateTimePicker::AsString() const
{
    return locale().toString(dateTime(), EffectiveFormat());
}

// A format of its own wins over everything, so "hh:mm" applies even to a date picker until
// SetFormat gets an empty string. The date format has no effect on a time picker. Display and
// AsString both use this result.
QString TLabelDateTimePicker::EffectiveFormat() const
{
    if (!m_format.isEmpty())
        return m_format;
    if (m_kind == dtkTime)
        return locale().timeFormat(QLocale::LongFormat);
    return locale().dateFormat(m_dateFormat == dfLong ? QLocale::LongFormat : QLocale::ShortFormat);
}

void TLabelDateTimePicker::UpdateDisplay()
{
    setDisplayFormat(EffectiveFormat());
}
