#pragma once

#include <QString>
#include <QVariant>

#include <bitset>

// The value side of the validating edits: which characters may be typed, how a text becomes a value and
// how the value is shown again. The edit that creates a validator owns it; the validator knows nothing
// of widgets, so it can be checked without a screen.
class TValidator
{
public:
    // The characters of the single-byte code page that may be typed.
    using TFilter = std::bitset<256>;

    explicit TValidator(QObject *owner, const TFilter &filter);
    virtual ~TValidator() = default;
    TValidator(const TValidator &) = delete;
    TValidator &operator=(const TValidator &) = delete;

    QObject *Owner() const { return m_owner; }

    // An empty text is a legal value meaning "no value".
    bool HasNull() const { return m_hasNull; }
    void SetHasNull(bool hasNull) { m_hasNull = hasNull; }
    bool IsNull() const { return m_isNull; }
    void SetIsNull(bool isNull) { m_isNull = isNull; }
    const TFilter &Filter() const { return m_filter; }
    void SetFilter(const TFilter &filter) { m_filter = filter; }

    // Empty while null, else the text of the value.
    QString AsString() const;
    // Takes the characters of text that pass FilterKey; with HasNull an empty text makes it null.
    void SetAsString(const QString &text);
    // A null QVariant while null.
    QVariant AsVariant() const;
    void SetAsVariant(const QVariant &value);

    // Turns a character that may not be typed (or lies beyond the code page) into '\0'.
    virtual void FilterKey(QChar &key) const;
    // Takes text and answers the normalised text.
    virtual QString Validate(const QString &text);

    // The characters from..to, for building filters.
    static TFilter Chars(char from, char to);
    static TFilter Chars(const char *chars);

protected:
    virtual QString GetText() const = 0;
    virtual void SetText(const QString &text) = 0;
    virtual QVariant GetVariant() const = 0;
    virtual void SetVariant(const QVariant &value) = 0;
    virtual void Clear() = 0;

    // The characters of text that pass FilterKey.
    QString Filtered(const QString &text) const;

private:
    QObject *m_owner;
    bool m_hasNull = false;
    bool m_isNull = false;
    TFilter m_filter;
};

// Free text of letters and digits (or of the characters of another filter).
class TFiltValidator : public TValidator
{
public:
    explicit TFiltValidator(QObject *owner);

    QString Value() const { return m_value; }
    void SetValue(const QString &value) { m_value = value; }

protected:
    QString GetText() const override { return m_value; }
    void SetText(const QString &text) override { m_value = text; }
    QVariant GetVariant() const override { return m_value; }
    void SetVariant(const QVariant &value) override { m_value = value.toString(); }
    void Clear() override { m_value.clear(); }

private:
    QString m_value;
};

// A decimal integer, kept between Min and Max when Min < Max.
class TNumValidator : public TValidator
{
public:
    explicit TNumValidator(QObject *owner);

    qint32 Value() const { return m_value; }
    // Stores and clamps value when it differs or the validator is null; clears IsNull.
    void SetValue(qint32 value);
    qint32 Min() const { return m_min; }
    void SetMin(qint32 min);
    qint32 Max() const { return m_max; }
    void SetMax(qint32 max);

protected:
    TNumValidator(QObject *owner, const TFilter &filter);

    QString GetText() const override;
    void SetText(const QString &text) override;
    QVariant GetVariant() const override { return m_value; }
    // Raises EConvertError with a German message for a value that is no integer.
    void SetVariant(const QVariant &value) override;
    void Clear() override;

    // False when text is no integer of this validator's notation.
    virtual bool TextToValue(const QString &text, qint32 &value) const;
    virtual QString ValueToText(qint32 value) const;
    // A range that cannot be negative refuses the minus sign.
    virtual void UpdateFilter();

private:
    void Clamp();

    qint32 m_value = 0;
    qint32 m_min = 0;
    qint32 m_max = 0;
};

// A hexadecimal integer shown in upper case with at least Digits digits; negative values show as their
// 32-bit two's complement (FFFFFFFF for -1), which reads back as the same value.
class THexValidator : public TNumValidator
{
public:
    explicit THexValidator(QObject *owner);

    int Digits() const { return m_digits; }
    void SetDigits(int digits) { m_digits = digits; }

protected:
    bool TextToValue(const QString &text, qint32 &value) const override;
    QString ValueToText(qint32 value) const override;
    void UpdateFilter() override {}

private:
    int m_digits = 0;
};

// A real number in the user's number format, shown with at most Prec significant digits and at most
// Dig decimals, kept between Min and Max when Max > Min. NaN is its null value.
class TRealValidator : public TValidator
{
public:
    explicit TRealValidator(QObject *owner);

    double Value() const { return m_value; }
    // Nothing for the same number while not null; NaN makes the validator null.
    void SetValue(double value);
    double Min() const { return m_min; }
    void SetMin(double min);
    double Max() const { return m_max; }
    void SetMax(double max);
    int Prec() const { return m_prec; }
    void SetPrec(int prec) { m_prec = prec; }
    int Dig() const { return m_dig; }
    void SetDig(int dig) { m_dig = dig; }

protected:
    QString GetText() const override;
    void SetText(const QString &text) override;
    QVariant GetVariant() const override { return m_value; }
    // Raises EConvertError with a German message for a value that is no number.
    void SetVariant(const QVariant &value) override;
    void Clear() override;

private:
    void Clamp();

    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    int m_prec = 3;
    int m_dig = 9;
};
