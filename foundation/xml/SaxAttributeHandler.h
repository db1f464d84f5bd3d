#pragma once

#include "foundation/base/Numerics.h"
#include "foundation/base/Versions.h"
#include "foundation/xml/SaxHandlers.h"

#include <QString>

#include <concepts>

class TSAXWriter;

// The texts of a unit enumeration in attributes (its symbol), given by the layer that owns the units:
//     template <> struct TSaxUnitTexts<TPhysUnit> { static QString Symbol(TPhysUnit); static TPhysUnit
//     Decode(const QString &); };
// Decode answers the null unit (ordinal 0) for an unknown symbol; the null unit is never written.
template <class TUnit>
struct TSaxUnitTexts;

// What the format's procedure talks to about the attributes of the element it stands at. Each typed
// operation takes the value by reference: writing takes the value from it (and leaves out what the
// rule of the type says is not worth writing), reading puts the attribute's value into it.
// Numbers, dates and times are machine formats ('.', '-' and ':') whatever the user's locale.
// Names are the attributes' XML names.
class TSaxAttributeHandler
{
public:
    virtual ~TSaxAttributeHandler();

    // The attributes of the element being read, kept by reference until the next call: the caller
    // holds them while the procedure runs for that element; nullptr drops them.
    virtual void SetAttributes(const TSAXAttributes *attributes);
    // Whether the attribute last looked up or written exists.
    bool Exists() const { return FExists; }
    // The text of the attribute (first match), empty when missing.
    QString Read(const QString &name);

    // "xmlns:xsi" and "xsi:noNamespaceSchemaLocation" with value; reading gives the location.
    virtual void Schema(QString &value);
    void Info(const QString &name, const QString &value);
    void Text(const QString &name, QString &value);
    void Vers(const QString &name, TVersion &value);
    void Bool(const QString &name, bool &value);
    void Bool(const QString &name, bool &value, bool defaultValue);
    template <std::integral N>
    void Numb(const QString &name, N &value)
    {
        Number(name, value, N{}, true);
    }
    template <std::integral N>
    void Numb(const QString &name, N &value, N defaultValue)
    {
        Number(name, value, defaultValue, false);
    }
    // At most five significant digits and two decimals; NaN and the default are not written.
    void Real(const QString &name, double &value, double defaultValue);
    template <class TUnit>
    void Phys(const QString &name, TUnit &value)
    {
        if (Reading())
            value = TSaxUnitTexts<TUnit>::Decode(Read(name));
        else
            Write(name, TSaxUnitTexts<TUnit>::Symbol(value), static_cast<int>(value) != 0);
    }
    // Dates and times are day counts since 1899-12-30; 0 is not written and is what a missing or
    // unreadable attribute gives.
    void Date(const QString &name, double &value);
    void Date(const QString &name, double &value, const QString &timeName);
    void Time(const QString &name, double &value);
    void Stamp(const QString &name, double &value);

protected:
    virtual bool Reading() const = 0;
    // Writes the attribute when valid, else leaves it out (Delete).
    virtual void Write(const QString &name, const QString &value, bool valid);
    virtual void Delete(const QString &name);

    const TSAXAttributes *FAttributes = nullptr;
    bool FExists = false;

private:
    // The value of the attribute (first match), nullptr when missing; sets FExists.
    const QString *Find(const QString &name);
    template <std::integral N>
    void Number(const QString &name, N &value, N defaultValue, bool always)
    {
        if (!Reading()) {
            Write(name, QString::number(value), always || value != defaultValue);
            return;
        }
        qint64 number = 0;
        value = ReadInteger(name, std::same_as<N, quint32>, number) ? CheckedNarrow<N>(number) : defaultValue;
    }
    // The attribute as a 32-bit signed integer (wide: as any integer, so that unsigned 32-bit values
    // above 2^31-1 come back); false when missing or no such number.
    bool ReadInteger(const QString &name, bool wide, qint64 &number);
    void DateTimeText(const QString &name, double &value, QString (*format)(double));
};

class TSaxAttributeWriter : public TSaxAttributeHandler
{
public:
    explicit TSaxAttributeWriter(TSAXWriter &writer) : FWriter(writer) {}

protected:
    bool Reading() const override { return false; }
    void Write(const QString &name, const QString &value, bool valid) override;

    TSAXWriter &FWriter;
};

class TSaxAttributeReader : public TSaxAttributeHandler
{
protected:
    bool Reading() const override { return true; }
};
