/*
 * Collects the facts of a calibration in a property list and turns that list into XML.
 * CertificateData extends CalibrationData, which in turn begins with the model's identities, so
 * the shared entries keep the same keys and order in both uses. CertificateDocument expects a list
 * that has already been filled.
 */
#include "boxwindows/Calib.Certificate.h"

#include "app/limits/XmlRichtext.h"
#include "app/options/Unit_Options.h"
#include "boxwindows/Adjust.Model.h"
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "foundation/xml/XmlDom.h"

#include <QLocale>

namespace {
// value with unit when it is a number in lo..hi (hi itself only when closed).
QString WithUnit(const QString &value, double lo, double hi, bool closed, const QString &unit)
{
    // Comma and point both count as decimal sign for the test, but the text is returned as typed:
    // "21,5" is checked as 21.5 and becomes "21,5 °C". Text that is no number, such as "1.234,5"
    // with its two separators, comes back without a unit.
    bool ok = false;
    const double number = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const bool inRange = ok && number >= lo && (closed ? number <= hi : number < hi);
    return inRange ? value + unit : value;
}
} // namespace

void CalibrationData(const TAdjustModel &model, const TCertificateEntries &entries, TPropList &list)
{
    model.FillPropList(list);
    list.Add(QStringLiteral("Tester"), QStringLiteral("Prüfer:"), entries.Tester);
    list.Add(QStringLiteral("Num"), QStringLiteral("Nummer"), entries.Number);
    list.Add(QStringLiteral("Temp"), QStringLiteral("Temperatur / °C"),
             WithUnit(entries.Temperature, -60, 120, true, QStringLiteral(" °C")));
    // The upper bound is open here: "99,9" gets the unit, "100" stays bare.
    list.Add(QStringLiteral("Humid"), QStringLiteral("Feuchte / %"),
             WithUnit(entries.Humidity, 0, 100, false, QStringLiteral(" %")));
    list.Add(QStringLiteral("Client"), QStringLiteral("Kunde"), entries.Client);
    list.Add(QStringLiteral("CustId"), QStringLiteral("Ku. Bezeichnung"), entries.ClientName);
    list.Add(QStringLiteral("CustNo"), QStringLiteral("Auftrags-Nr."), entries.OrderNo);
}

void CertificateData(const TAdjustModel &model, const TCertificateEntries &entries,
                     const std::vector<TCalibPair> &pairs, const QDate &today, TPropList &list)
{
    CalibrationData(model, entries, list);
    list.Add(QStringLiteral("Next"), QStringLiteral("Nächste Kalibrierung am:"),
             QLocale().toString(NextCalibrationDate(today), QLocale::ShortFormat));
    // Each pair starts a fresh row that is moved into the list, so all groups share the key
    // "Items" and follow the order of the pairs.
    for (const TCalibPair &pair : pairs) {
        std::vector<std::unique_ptr<TPropItem>> row;
        // Captions are decoded as UTF-8 because of umlauts as in "Prüfling"; the keys are plain
        // ASCII.
        const auto cell = [&row](const char *key, const char *caption, const QString &value) {
            row.push_back(
                std::make_unique<TPropItem>(QString::fromLatin1(key), QString::fromUtf8(caption), value));
        };
        cell("Ref", "Referenz", pair.SollText());
        cell("Value", "Prüfling", pair.IstText());
        cell("Diff", "Differenz", pair.DiffText());
        cell("Var", "Abweichung", pair.PercentText());
        cell("Eval", "Bewertung", pair.RatingText());
        list.Add(QStringLiteral("Items"), std::move(row));
    }
    list.Add(QStringLiteral("Note"), QStringLiteral("Bemerkungen"), entries.Note);
}

std::unique_ptr<TDomDocument> CertificateDocument(TPropList &data)
{
    return BuildPropListXml(data, QString(), QStringLiteral("Report"), true);
}

QString CertificateTemplateOf(const TOptions &options)
{
    // Cuts a locale name such as "de_DE" to "de", the two-letter form CertificateTemplate compares
    // with.
    return CertificateTemplate(options.CalFile, InstallFolder, QLocale().name().left(2));
}
