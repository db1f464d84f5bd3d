#pragma once

#include "boxwindows/Adjust.Form.h"
#include "boxwindows/Calib.Certificate.h"

#include <QHash>
#include <QIcon>

#include <vector>

class IBoxPlugIns;
class QComboBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class TFormEditNote;

// The state of a calibration series: running; closed with the calibration date written into the box but
// not yet exported to the production database (only with its plug-in); ended, after which the
// certificate may be made.
enum TCalibState
{
    calNew,
    calDone,
    calEnd
};

// The calibration window ("Kalibrierung"): at several forces the technician takes pairs of reference value
// and value of the box under test into a list, each rated against its tolerance; a series of at least
// three good pairs is closed by writing today as calibration date into the box under test. From the
// series come the certificate (window "Certif") with a numbered certificate and an XML export of the
// measurements. The certificate number, the standard remark and the testers are kept in the user's
// registry. With the production-database plug-in connected, that database gives the testers, the
// customers and the certificate numbers, and a closed series is exported into it before the certificate.
// Made by New<TFormCalib>. Main thread only.
class TFormCalib : public TFormCalAdj
{
    Q_OBJECT

public:
    TFormCalib(QWidget *owner, TBoxWindows &windows);
    ~TFormCalib() override;

    // A control by its name ("MessList", "ButtonEnter", "StaticSensor", ...); raises when there is none.
    // Action does the same for actions ("ActionSet", "ActionDelete", ...).
    QWidget &Control(const QString &name) const;
    QTreeWidget &MessList() const { return *FList; }
    QTableWidget &ValueList() const { return *FValueList; }
    QComboBox &ComboWorker() const { return *FComboWorker; }
    QAction &Action(const QString &name) const;
    const std::vector<TCalibPair> &Pairs() const { return FPairs; }
    TCalibState CalibState() const { return FCalibState; }
    int Number() const { return FNumber; }
    bool NumberUsed() const { return FNumUsed; }
    const QString &Remark() const { return FBemerkung; }
    const QString &StandardRemark() const { return FStandBem; }
    // The value of a row of the properties list ("Nummer", "Kunde", ...).
    QString Entry(const QString &row) const;
    // The production database's customers that the row "Kunde" offers; none without it.
    const QStringList &Customers() const { return FCustomers; }
    void SetEntry(const QString &row, const QString &value);
    TCertificateEntries Entries() const;

    // Takes the current reference value and value under test as a pair.
    void EnterPair();
    // Removes the selected pair.
    void DeletePair();
    // Eight pairs of a known calibration and test identities, for trying the certificate out.
    void FillTestValues();
    // The identities, the entries and the pairs as an XML document under "Report" into fileName.
    void ExportXml(const QString &fileName) const;
    // The identities, the entries and the pairs as an ini text for the production database.
    QString ExportText() const;
    // Hands the export text to the production-database plug-in as a calibration and takes its
    // certificate number; the series ends.
    void ExportToDatabase();
    // The certificate window, modal; a published certificate uses up its number.
    void ShowCertificate();
    // The remark editor for this calibration's remark and the standard remark.
    void EditNote();
    bool IsSeriesValid() override;

protected:
    void Init() override;
    void StabilChanged(bool stabil, bool wasStabil) override;
    void ValidChanged(bool valid, bool wasValid) override;
    void EnableActions(bool online, bool canSend) override;
    void NewSeries() override;
    void Transmit() override;
    void SensorConnected(ISensor &sender, bool online) override;
    void done(int result) override;

private:
    void BuildDisplays();
    void BuildProperties();
    void BuildList();
    void BuildButtons();
    QAction *MakeAction(const char *name, const QString &caption, const QString &hint);
    QTableWidgetItem &EntryItem(const QString &row) const;
    void ShowRow(QTreeWidgetItem &row, const TCalibPair &pair);
    void AddPair(const TCalibPair &pair);
    void SollEdited(QTreeWidgetItem *row, int column);
    void ShowIdentity(bool online);
    void PrepareNumber();
    void StoreNumber();
    void ReadRegistry();
    void KeepTester();
    // The production database's testers and customers as the choices of the tester and the customer.
    void TakeDatabaseLists(IBoxPlugIns &plugIns);
    void ChooseXmlFile();

    QHash<QString, QAction *> FActions;
    std::vector<TCalibPair> FPairs;
    QTreeWidget *FList = nullptr;
    QTableWidget *FValueList = nullptr;
    QComboBox *FComboWorker = nullptr;
    QLabel *FStaticEBox = nullptr;
    QLabel *FStaticSensor = nullptr;
    QLabel *FStaticKalDat = nullptr;
    QPushButton *FButtonEnter = nullptr;
    TFormEditNote *FFormEditNote = nullptr;
    QIcon FIconOk;
    QIcon FIconBad;
    bool FInEnter = false;
    QStringList FCustomers;
    QString FBemerkung;
    QString FStandBem;
    int FNumber = 1;
    bool FNumUsed = false;
    TCalibState FCalibState = calNew;
};
