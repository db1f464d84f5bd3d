#pragma once

#include "boxwindows/Calib.Pairs.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

class TAdjustModel;
class TDomDocument;
class TOptions;
class TPropList;

// What the technician enters for a calibration certificate besides the pairs.
struct TCertificateEntries
{
    QString Tester;
    QString Number;
    QString Temperature;
    QString Humidity;
    QString Client;
    QString ClientName;
    QString OrderNo;
    QString Note;
};

// The data of a calibration that certificate and XML export share: the identities of box under test and
// reference box from the model, the tester and the entries (a temperature from -60 to 120 gets " °C", a
// humidity from 0 to below 100 " %").
void CalibrationData(const TAdjustModel &model, const TCertificateEntries &entries, TPropList &list);

// The data of a calibration certificate: the identities of box under test and reference box from the
// model, the tester, the entries (a temperature from -60 to 120 gets " °C", a humidity from 0 to below
// 100 " %"), the next calibration date after today, one "Items" group per pair with its list texts, and
// the remark.
void CertificateData(const TAdjustModel &model, const TCertificateEntries &entries,
                     const std::vector<TCalibPair> &pairs, const QDate &today, TPropList &list);

// The certificate's data document: the data above under the root element "Report", with the captions as
// titles, the input of the certificate template.
std::unique_ptr<TDomDocument> CertificateDocument(TPropList &data);

// The certificate template: the stored one, else the examples' template in the user interface's language,
// the German one for a language without its own.
QString CertificateTemplateOf(const TOptions &options);
