/*
 * Couples a line edit with a validator so that shown text and validated value follow each other. A
 * text change reaches TextChange, which hands the text to the validator while the edit has the
 * focus and otherwise replaces it by the normalised form. Values and limits set by code go to the
 * validator first and come back through Redisplay, with m_intern keeping that text from being
 * parsed again.
 */
#include "ui/controls/Edits.h"

#include <QKeyEvent>

#include <cmath>

TValidateEdit::TValidateEdit(std::unique_ptr<TValidator> validator, QWidget *parent)
    : TLabelEditBasic(parent), m_validator(std::move(validator))
{
    connect(this, &QLineEdit::textChanged, this, &TValidateEdit::TextChange);
    Redisplay();
}

void TValidateEdit::SetFilter(const TValidator::TFilter &filter)
{
    m_validator->SetFilter(filter);
    Normalise();
}

void TValidateEdit::SetAsString(const QString &value)
{
    setText(m_validator->Validate(value));
}

void TValidateEdit::SetAsVariant(const QVariant &value)
{
    m_validator->SetAsVariant(value);
    Redisplay();
}

void TValidateEdit::SetValidator(std::unique_ptr<TValidator> validator)
{
    m_validator = std::move(validator);
    Normalise();
}

// The shown text may be rounded: a real value 1.2345 shown as 1.23 could otherwise be read back as
// 1.23. The former flag is restored, not cleared, so a call from within TextChange leaves its
// guard up.
void TValidateEdit::Redisplay()
{
    const bool intern = std::exchange(m_intern, true);
    setText(m_validator->AsString());
    m_intern = intern;
}

void TValidateEdit::Normalise()
{
    setText(m_validator->Validate(text()));
}

void TValidateEdit::TextChange()
{
    if (m_intern)
        return;
    // Normalise sets the text and so may raise textChanged again; the flag stops that recursion.
    m_intern = true;
    if (m_editMode)
        m_validator->SetAsString(text());
    else
        Normalise();
    m_intern = false;
}

void TValidateEdit::keyPressEvent(QKeyEvent *event)
{
    // Control characters (backspace), keys without text and commands (copy, cut, paste, select all:
    // keys with Ctrl) pass; a character the filter refuses never reaches the text.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return TLabelEditBasic::keyPressEvent(event);
    for (QChar ch : event->text()) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            continue;
        // FilterKey refuses a character by making it null; one refusal drops the whole key event.
        m_validator->FilterKey(ch);
        if (ch.isNull()) {
            event->ignore();
            return;
        }
    }
    TLabelEditBasic::keyPressEvent(event);
}

void TValidateEdit::focusInEvent(QFocusEvent *event)
{
    m_editMode = true;
    TLabelEditBasic::focusInEvent(event);
}

void TValidateEdit::focusOutEvent(QFocusEvent *event)
{
    // Edit mode ends first, so that a change made by Normalise is not taken as typing. The base
    // handler comes last because QLineEdit can emit editingFinished there, and listeners then read
    // the normalised text.
    m_editMode = false;
    Normalise();
    TLabelEditBasic::focusOutEvent(event);
}

TFilterEdit::TFilterEdit(QWidget *parent) : TValidateEdit(std::make_unique<TFiltValidator>(this), parent)
{}

TNumericEdit::TNumericEdit(std::unique_ptr<TNumValidator> validator, QWidget *parent)
    : TValidateEdit(std::move(validator), parent)
{}

// Throws std::bad_cast once SetValidator has installed a validator of another kind.
TNumValidator &TNumericEdit::NumValidator() const
{
    return dynamic_cast<TNumValidator &>(Validator());
}

void TNumericEdit::SetValue(qint32 value)
{
    // A null edit still has a Value: if that is 0, SetValue(0) must go on or the 0 would not
    // appear.
    if (value == Value() && !IsNull())
        return;
    NumValidator().SetValue(value);
    Redisplay();
}

void TNumericEdit::SetMinValue(qint32 value)
{
    if (value == MinValue())
        return;
    NumValidator().SetMin(value);
    Redisplay();
}

void TNumericEdit::SetMaxValue(qint32 value)
{
    if (value == MaxValue())
        return;
    NumValidator().SetMax(value);
    Redisplay();
}

TNumEdit::TNumEdit(QWidget *parent) : TNumericEdit(std::make_unique<TNumValidator>(this), parent)
{}

THexEdit::THexEdit(QWidget *parent) : TNumericEdit(std::make_unique<THexValidator>(this), parent)
{
    SetDigits(2);
}

THexValidator &THexEdit::HexValidator() const
{
    return dynamic_cast<THexValidator &>(Validator());
}

void THexEdit::SetDigits(int digits)
{
    HexValidator().SetDigits(digits);
    Redisplay();
}

TRealEdit::TRealEdit(QWidget *parent) : TValidateEdit(std::make_unique<TRealValidator>(this), parent)
{}

TRealValidator &TRealEdit::RealValidator() const
{
    return dynamic_cast<TRealValidator &>(Validator());
}

void TRealEdit::SetValue(double value)
{
    // Compares with the stored number, not the rounded text. NaN equals nothing, so it is always
    // passed on.
    if (value == Value() && !IsNull())
        return;
    RealValidator().SetValue(value);
    Redisplay();
}

void TRealEdit::SetMinValue(double value)
{
    if (value == MinValue())
        return;
    RealValidator().SetMin(value);
    Redisplay();
}

void TRealEdit::SetMaxValue(double value)
{
    if (value == MaxValue())
        return;
    RealValidator().SetMax(value);
    Redisplay();
}

void TRealEdit::SetPrecision(int precision)
{
    if (precision == Precision())
        return;
    RealValidator().SetPrec(precision);
    Redisplay();
}

void TRealEdit::SetDigits(int digits)
{
    if (digits == Digits())
        return;
    RealValidator().SetDig(digits);
    Redisplay();
}

TUnitRealEdit::TUnitRealEdit(QWidget *parent) : TRealEdit(parent)
{
    SetEditLabel2(new TUnitSubLabel(this));
}

TUnitSubLabel *TUnitRealEdit::UnitLabel() const
{
    return static_cast<TUnitSubLabel *>(EditLabel2());
}
