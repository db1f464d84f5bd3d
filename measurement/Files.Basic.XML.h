#pragma once

#include "foundation/physics/Physics.h"
#include "foundation/xml/SaxBinding.h"
#include "measurement/Row.Data.h"
#include "measurement/Rule.Result.h"
#include "measurement/Rule.Types.h"

#include <QString>

#include <cstdint>

class TRule;
struct TRowItem;

// The names of the XML measurement file and the conversions between the program's records and the
// attribute texts. Numbers, dates and times are machine formats whatever the user's locale.

// Element kinds; the XML name is the identifier without "elem" ("QZDX", "SingleMeasurement").
// elem_Text stands for the text content of an element.
MORV_ENUM(TXmlElem, elem_Null, elemQZDX, elemOverview, elemCreateDate, elemGuideline, elemPoint,
          elemUnitUnderTest, elemOperator, elemDevice, elemSyncInfo, elemNote, elemMeanCheck, elemParameter,
          elemSingleMeasurement, elemValues, elemBox, elem_Text);

// Attribute kinds; the XML name is the identifier without "attr", first letter lower case ("box_id").
MORV_ENUM(TXmlAttr, attrNull, attrName, attrType, attrValue, attrLimit, attrComparator, attrUnit, attrId,
          attrPassed, attrDate, attrTime, attrIndex, attrSystem, attrDrive, attrRate, attrCode, attrCount,
          attrOffset, attrSkew, attrBlock, attrDescription, attrScan_code, attrStiffness, attrBox_id,
          attrBox_version, attrProt_version, attrSerial_number, attrRule, attrVolume, attrUpload, attrAuto,
          attrF_max, attrF_eff, attrT_dyn, attrT_raise, attrS_min, attrS_max, attrInkr, attrCompany_name,
          attrCalibration_date, attrCalibration_interval, attrLocale, attrTimezone, attrDate_time_format,
          attrMorvellant, attrApplication, attrApplication_version, attrFile_version);

// Both tables compare exactly, give no name to the null value and decode an unknown name to it.
class TXmlElemFilter : public TEnumFilterPrefix
{
public:
    // A leading "_" becomes "#" (elem_Text: "#Text").
    QString Filter(const QString &identifier) const override;
    TEnumFindOptions Options() const override;
};

class TXmlAttrFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

using TXmlSax = TSAX<TXmlElem, TXmlAttr, TXmlElemFilter, TXmlAttrFilter>;
using TXmlElements = TXmlSax::TElements;

template <>
struct TSaxUnitTexts<TPhysUnit>
{
    static QString Symbol(TPhysUnit unit) { return PhysUnitSymbol(unit); }
    static TPhysUnit Decode(const QString &text) { return TPhysicStrings::Decode(text); }
};

// Converts the records of a measurement to and from the attributes of the element the document
// procedure stands at. Writing (serving a write or an update) leaves out what the rule of the value
// says is not worth writing; reading takes the attribute, or the default where it is missing or
// cannot be converted: a damaged attribute never fails the document. Box digits are converted in the
// units of the file's standard.
class TXmlPropertyHandler
{
public:
    TXmlPropertyHandler(TXmlSax::TAttributeHandler &attributes, bool reading);

    void SetStandard(TRichtlinie standard) { FStandard = standard; }

    // A standard ordinal; read: 0..34, else the default.
    void Richt(TXmlAttr name, std::uint8_t &ordinal, std::uint8_t defaultOrdinal);
    // Read through the single-byte code page, cut to 63 characters.
    void Str64(TXmlAttr name, string64 &value);
    // Firmware version ("1.2.3.4"): written when it differs from the default's, taken from it when
    // missing.
    void Vers(TXmlAttr name, TBoxVersion &value, const TBoxVersion &defaultValue);
    // Protocol version ("3.1"), the same way.
    void Prot(TXmlAttr name, TBoxVersion &value, const TBoxVersion &defaultValue);
    // A box date: written when it differs from the default and is a valid date; read only as one.
    void Datum(TXmlAttr name, TDatum &value, const TDatum &defaultValue);
    // A box clock time as date and time attributes: the date when the year is not 0, the time
    // together with it or when any of its fields is not 0.
    void Zeit(TXmlAttr dateName, TXmlAttr timeName, TZeit &value);
    // "true" for fGood, "false" for fBad, nothing for fUndef.
    void Valid(TXmlAttr name, TValid &value);
    void Valid(TXmlAttr name, std::uint8_t &ordinal);
    // A measurement index: written when its ident is not 0.
    void Index(TXmlAttr name, TMessIndex &value);
    void Id(TXmlAttr name, TId &value, const TId &defaultValue);
    // Box digits of a force in the standard's unit, written when not the default.
    void Box(TXmlAttr name, std::int16_t &digits, std::int16_t defaultDigits = 0);
    // Box digits of a spring rate in the standard's unit.
    void Stiff(TXmlAttr name, std::int16_t &digits, std::int16_t defaultDigits);
    // "Multi", "Double" ...; nothing for aNone.
    void Auto(TXmlAttr name, TAuto &value);
    // "bin/int16", "bin/base64", "text/csv", "bin/single"; an unknown text reads as pfText.
    void Pack(TXmlAttr name, TProfileForm &value);
    // "eq", "le" ...; nothing for cmpNA.
    void Comp(TXmlAttr name, TComp &value);
    // The rule's point type; reading falls back to the alias keys of other tools.
    void Point(TXmlAttr name, TRule &rule);
    void Test(TXmlAttr name, TRule &rule);
    // A whole number; with a default written only when it differs and read as it when missing or
    // out of the type's range.
    template <std::integral N>
    void Whole(TXmlAttr name, N &value, N defaultValue)
    {
        WholeNumber(name, value, defaultValue, false);
    }
    template <std::integral N>
    void Whole(TXmlAttr name, N &value)
    {
        WholeNumber(name, value, value, true);
    }

    // The device attributes of a box record b, each written only when it differs from d and read as
    // d's when missing, so a box equal to d repeats nothing.
    void Device(TSenItem &b, TSenItem d);
    // A result cell: name, value, unit, limit, comparator, rating.
    void Result(TResultItem &item);
    // A channel's format: unit, rate, stored form, offset.
    void Channel(TRowItem &item);

private:
    // Writing: the text when valid, else the attribute goes. Reading: the text and whether it exists.
    void Put(TXmlAttr name, const QString &text, bool valid);
    bool Get(TXmlAttr name, QString &text);
    template <std::integral N>
    void WholeNumber(TXmlAttr name, N &value, N defaultValue, bool always)
    {
        if (!FReading) {
            Put(name, QString::number(value), always || value != defaultValue);
            return;
        }
        QString text;
        bool ok = false;
        const qint64 number = Get(name, text) ? text.trimmed().toLongLong(&ok) : 0;
        value = ok && std::in_range<N>(number) ? static_cast<N>(number) : defaultValue;
    }
    // A value of box digits in a unit, written with the decimals that give the digit back.
    void Digits(TXmlAttr name, std::int16_t &digits, std::int16_t defaultDigits,
                double (*toValue)(std::int16_t, TRichtlinie), std::int16_t (*toDigits)(TRichtlinie, double));

    TXmlSax::TAttributeHandler &FAttributes;
    bool FReading;
    TRichtlinie FStandard = richtKein;
};
