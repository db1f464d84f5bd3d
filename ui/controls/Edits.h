#pragma once

#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/Validate.h"

#include <memory>

// A labelled edit that accepts only what its validator allows. While the edit has the focus the text is
// the user's and the validator follows it; when the focus leaves (or code sets the text while the edit
// has no focus) the text becomes the validator's normalised text. Keys the validator's filter refuses
// are dropped as they are typed; pasted text is not filtered on entry but when it is taken as value.
// Main thread only, like every widget.
class TValidateEdit : public TLabelEditBasic
{
    Q_OBJECT

public:
    TValidateEdit(std::unique_ptr<TValidator> validator, QWidget *parent);

    bool HasNull() const { return m_validator->HasNull(); }
    void SetHasNull(bool hasNull) { m_validator->SetHasNull(hasNull); }
    bool IsNull() const { return m_validator->IsNull(); }
    const TValidator::TFilter &Filter() const { return m_validator->Filter(); }
    // Normalises the text through the new filter.
    void SetFilter(const TValidator::TFilter &filter);

    QString AsString() const { return text(); }
    // Shows the validator's normalised form of value.
    void SetAsString(const QString &value);
    // A null QVariant while the edit is null.
    QVariant AsVariant() const { return m_validator->AsVariant(); }
    // Null empties an edit with HasNull. Raises EConvertError for a value the validator cannot take.
    void SetAsVariant(const QVariant &value);

    TValidator &Validator() const { return *m_validator; }
    // Takes validator and normalises the text through it.
    void SetValidator(std::unique_ptr<TValidator> validator);

    // The edit has the focus, so its text is the user's.
    bool EditMode() const { return m_editMode; }

protected:
    // Shows the validator's text, which is normal already, without reading it back.
    void Redisplay();

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Normalise();
    void TextChange();

    std::unique_ptr<TValidator> m_validator;
    bool m_intern = false;
    bool m_editMode = false;
};

// Free text of the characters of its filter (letters and digits unless set otherwise).
class TFilterEdit : public TValidateEdit
{
    Q_OBJECT

public:
    explicit TFilterEdit(QWidget *parent = nullptr);
};

// An integer edit; the value is kept between MinValue and MaxValue when MinValue < MaxValue.
class TNumericEdit : public TValidateEdit
{
    Q_OBJECT
    // For forms read at run time (Qt Designer forms of plug-ins).
    Q_PROPERTY(qint32 MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(qint32 MaxValue READ MaxValue WRITE SetMaxValue)

public:
    // The value even while the edit is null.
    qint32 Value() const { return NumValidator().Value(); }
    // Redisplays when value differs or the edit is null; otherwise the text stays untouched.
    void SetValue(qint32 value);
    qint32 MinValue() const { return NumValidator().Min(); }
    void SetMinValue(qint32 value);
    qint32 MaxValue() const { return NumValidator().Max(); }
    void SetMaxValue(qint32 value);

protected:
    TNumericEdit(std::unique_ptr<TNumValidator> validator, QWidget *parent);
    TNumValidator &NumValidator() const;
};

// A decimal integer edit, showing 0 from the start.
class TNumEdit : public TNumericEdit
{
    Q_OBJECT

public:
    explicit TNumEdit(QWidget *parent = nullptr);
};

// A hexadecimal integer edit with at least Digits digits, showing 00 from the start.
class THexEdit : public TNumericEdit
{
    Q_OBJECT

public:
    explicit THexEdit(QWidget *parent = nullptr);

    int Digits() const { return HexValidator().Digits(); }
    // Always redisplays.
    void SetDigits(int digits);

private:
    THexValidator &HexValidator() const;
};

// A real-number edit in the user's number format with at most Precision significant digits and at
// most Digits decimals; kept between MinValue and MaxValue when MaxValue > MinValue. A value set by
// code keeps its full precision although the text shows it rounded.
class TRealEdit : public TValidateEdit
{
    Q_OBJECT

public:
    explicit TRealEdit(QWidget *parent = nullptr);

    // The value even while the edit is null; NaN after NaN was set.
    double Value() const { return RealValidator().Value(); }
    // Redisplays unless the edit is not null and value is the same number; NaN makes it null.
    void SetValue(double value);
    double MinValue() const { return RealValidator().Min(); }
    void SetMinValue(double value);
    double MaxValue() const { return RealValidator().Max(); }
    void SetMaxValue(double value);
    int Precision() const { return RealValidator().Prec(); }
    void SetPrecision(int precision);
    int Digits() const { return RealValidator().Dig(); }
    void SetDigits(int digits);

private:
    TRealValidator &RealValidator() const;
};

// A real-number edit with a unit label, right of it at 3 pixels unless set otherwise.
class TUnitRealEdit : public TRealEdit
{
    Q_OBJECT

public:
    explicit TUnitRealEdit(QWidget *parent = nullptr);

    // nullptr once someone deleted the label; position and spacing then read lpRight and 3 and
    // writing them does nothing.
    TUnitSubLabel *UnitLabel() const;
    using TLabelEditBasic::SetUnitPosition;
    using TLabelEditBasic::SetUnitSpacing;
    using TLabelEditBasic::UnitPosition;
    using TLabelEditBasic::UnitSpacing;
};
