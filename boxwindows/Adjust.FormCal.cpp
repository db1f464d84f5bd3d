/*
 * Builds the calibration window and runs its measuring series from the first pair to the
 * certificate. The Build methods lay out the controls and connect actions to the public methods;
 * each pair taken sits in FPairs and, at the same index, as a row of FList, so both must change
 * together. FCalibState moves on when the calibration date is written and when the series is
 * exported, and EnableActions derives from it which steps are open. Methods that change the pairs
 * or the state end by calling UpdateState. FNumber and FNumUsed carry the certificate number from
 * one series to the next, with the production database as its source when connected and the
 * registry otherwise.
 */
#include "boxwindows/Adjust.FormCal.h"

#include "app/limits/Form_EditNote.h"
#include "app/limits/Frame_Prop.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Calib.CertificateForm.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/IniFilesX.h"
#include "foundation/registry/Registry.h"
#include "foundation/xml/XmlDom.h"
#include "richtext/RtfPlainText.h"
#include "ui/controls/FormManager.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Holds the values "Number" and "Note"; ReadRegistry copes with a missing key, StoreNumber creates
// it.
const QString CalibKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Calib");
// KeepTester cuts its list to this length from the end.
constexpr int MaxTesters = 8;
// The range of a reference value typed into the list.
constexpr double MinSoll = -500;
// Both bounds are allowed values. They apply to corrections typed into the list; pairs from
// EnterPair and FillTestValues are not checked against them.
constexpr double MaxSoll = 2500;
// These captions are also the keys by which EntryItem finds a row, compared character for
// character including the unit. A changed caption must be changed as well in Entries, ExportText,
// PrepareNumber and TCustomerDelegate, or the lookup raises or the customer list is no longer
// offered.
const char *const Rows[] = {"Nummer", "Temperatur / °C", "Feuchte / %",
                            "Kunde",  "Ku. Bezeichnung", "Auftrags-Nr."};

// Reference, value under test and raw value of a calibration known to be good, for trying out the
// certificate.
struct TTestPair
{
    // The order here is reference, value under test, raw, while the constructor of TCalibPair
    // takes raw, reference, value under test; FillTestValues rearranges them.
    double Soll, Ist, Raw;
};
// The rating's mark in the list: a tick on green, a cross on red.
QIcon RatingIcon(bool ok)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so the corners outside the circle need clearing first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ok ? QColor(0, 150, 60) : QColor(210, 30, 30));
    painter.drawEllipse(1, 1, 14, 14);
    painter.setPen(QPen(Qt::white, 2));
    if (ok)
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5)}));
    else {
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return QIcon(pixmap);
}

// The row "Kunde" of the properties offers the given customers to pick from, and takes any other text.
class TCustomerDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference, not a copy: the list is still empty when BuildProperties makes the
    // delegate, and the customers assigned later by TakeDatabaseLists are seen through it. The
    // list must therefore outlive the use of the delegate.
    TCustomerDelegate(const QStringList &customers, QObject *parent)
        : QStyledItemDelegate(parent), FCustomers(customers)
    {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The delegate serves the whole value column, so the caption in column 0 of the same row
        // decides. Without customers the row "Kunde" gets the ordinary text editor too.
        if (FCustomers.isEmpty() || index.siblingAtColumn(0).data().toString() != QLatin1String("Kunde"))
            return QStyledItemDelegate::createEditor(parent, option, index);
        // No transfer methods are overridden, because the base class moves the text between cell
        // and combo box through the user property of the editor, its current text.
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("PickListKunde"));
        combo->setEditable(true);
        combo->addItems(FCustomers);
        return combo;
    }

private:
    const QStringList &FCustomers;
};

// The references rise from 100.1 to 1750.0, and the value under test strays furthest at the last
// pair, 1747.0 against 1750.0, a difference of 3.0.
constexpr TTestPair TestPairs[] = {{100.1, 99.9, 2537},     {250.4, 250.5, 5287},    {500.2, 502.2, 9203},
                                   {750.9, 751.3, 13153},   {1000.6, 1002.0, 17403}, {1250.4, 1249.0, 21653},
                                   {1500.0, 1500.0, 26403}, {1750.0, 1747.0, 31653}};
} // namespace

// The call order of the Build methods is the order of the parts from top to bottom. BuildList must
// also run before BuildButtons, which looks up "ActionExportDB" made there and would raise without
// it.
TFormCalib::TFormCalib(QWidget *owner, TBoxWindows &windows) : TFormCalAdj(owner, windows)
{
    setWindowTitle(QStringLiteral("Kalibrierung"));
    FNextText = QStringLiteral("Nächster Kalibrierpunkt");
    FReadyText = QStringLiteral("Bereit zum Kalibrieren");
    FIconOk = RatingIcon(true);
    FIconBad = RatingIcon(false);
    BuildDisplays();
    BuildProperties();
    BuildList();
    BuildButtons();
    setFixedWidth(Scale(512));
    setMinimumHeight(Scale(440));
    resize(Scale(512), Scale(560));
    ReadRegistry();
    // Needs ReadRegistry before it: a calibration starts with the standard remark, and later edits
    // to FBemerkung need not touch FStandBem.
    FBemerkung = FStandBem;
}

TFormCalib::~TFormCalib() = default;

// Registers the action under its object name, the key by which Action finds it again.
QAction *TFormCalib::MakeAction(const char *name, const QString &caption, const QString &hint)
{
    QAction *action = WindowAction(QString::fromLatin1(name), caption, hint);
    FActions.insert(action->objectName(), action);
    return action;
}

void TFormCalib::BuildDisplays()
{
    const TStability stability = Stability();
    auto *row = new QHBoxLayout;
    Body().addLayout(row);
    // This is the order on screen from left to right. The difference has no edit because it is
    // calculated, not typed.
    const TDisplaySpec displays[] = {
        {"DisplaySoll", "Referenz", "Sollwert von der Referenz-System", "EditSoll"},
        {"DisplayIst", "Prüfling", "Messwert des Prüflings", "EditIst"},
        {"DisplayDiff", "Differenz", "Unterschied Referenz - Prüfling", nullptr},
    };
    std::array<TDisplayWidgets, 3> made{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        row->addLayout(column);
        made[i] = AddDisplay(*column, displays[i], 156);
    }
    // The value under test comes first here although the reference stands leftmost on screen,
    // hence the indices 1, 0, 2 into the displays.
    MakeValues(std::make_unique<TMesswert>(*made[1].Panel, mKraft, made[1].Edit, *made[1].Caption, stability),
               std::make_unique<TMesswert>(*made[0].Panel, mKraft, made[0].Edit, *made[0].Caption, stability),
               std::make_unique<TMesswert>(*made[2].Panel, mKraft, nullptr, *made[2].Caption, stability));
    // The difference follows the two boxes' values.
    const auto difference = [this] {
        // With one of the two values missing, the difference is marked as not present, so no
        // number is shown against a missing partner.
        const bool both = MesswertDUT().Exist() && MesswertRef().Exist();
        // The sign is value under test minus reference: 99.9 against 100.1 gives -0.2.
        MesswertAux().SetMessungDirect(both, MesswertDUT().Messwert() - MesswertRef().Messwert());
    };
    // Both values call the same function, so a change on either side refreshes the difference.
    MesswertDUT().OnUpdate = difference;
    MesswertRef().OnUpdate = difference;
    Body().addWidget(&StatusPanel());
}

void TFormCalib::BuildProperties()
{
    auto *row = new QHBoxLayout;
    Body().addLayout(row);
    auto *left = new QVBoxLayout;
    row->addLayout(left, 1);
    auto *worker = new QHBoxLayout;
    left->addLayout(worker);
    worker->addWidget(new QLabel(QStringLiteral("Prüfer:"), this));
    FComboWorker = new QComboBox(this);
    FComboWorker->setObjectName(QStringLiteral("ComboWorker"));
    FComboWorker->setToolTip(QStringLiteral("Name des Prüfers"));
    FComboWorker->setEditable(true);
    // Pressing Enter does not add a typed name to the choices; KeepTester does that once the
    // calibration date has been written.
    FComboWorker->setInsertPolicy(QComboBox::NoInsert);
    worker->addWidget(FComboWorker, 1);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox"));
    group->setToolTip(QStringLiteral("Prüflingseigenschaften"));
    auto *grid = new QGridLayout(group);
    int line = 0;
    // Each tuple carries the address of a label member, so the loop both creates the label and
    // stores it where ShowIdentity later fills it.
    for (auto [label, name, caption, hint] :
         {std::tuple{&FStaticEBox, "StaticEBox", "E-Box:", "Box - ID"},
          std::tuple{&FStaticSensor, "StaticSensor", "Sensor:", "Sensor - ID"},
          std::tuple{&FStaticKalDat, "StaticKalDat", "Kalibrierung:", "Kalibrierdatum"}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), group), line, 0);
        *label = new QLabel(group);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setToolTip(QString::fromUtf8(hint));
        grid->addWidget(*label, line++, 1);
    }
    grid->setColumnStretch(1, 1);
    left->addWidget(group);
    left->addStretch(1);

    FValueList = new QTableWidget(int(std::size(Rows)), 2, this);
    FValueList->setObjectName(QStringLiteral("ValueListEditor"));
    FValueList->setToolTip(QStringLiteral("Kalibriereigenschaften"));
    FValueList->horizontalHeader()->hide();
    FValueList->verticalHeader()->hide();
    FValueList->horizontalHeader()->setStretchLastSection(true);
    FValueList->verticalHeader()->setDefaultSectionSize(Scale(20));
    for (int i = 0; i < int(std::size(Rows)); ++i) {
        auto *key = new QTableWidgetItem(QString::fromUtf8(Rows[i]));
        // Enabled but neither editable nor selectable: the captions serve as lookup keys and must
        // keep their text.
        key->setFlags(Qt::ItemIsEnabled);
        FValueList->setItem(i, 0, key);
        FValueList->setItem(i, 1, new QTableWidgetItem);
    }
    FValueList->setItemDelegateForColumn(1, new TCustomerDelegate(FCustomers, FValueList));
    FValueList->resizeColumnToContents(0);
    // Exactly the rows plus the frame above and below, so no scrolling is needed: six rows of 20
    // make 120 before scaling, plus twice the frame width.
    FValueList->setFixedHeight(Scale(20) * int(std::size(Rows)) + 2 * FValueList->frameWidth());
    row->addWidget(FValueList, 1);
}

void TFormCalib::BuildList()
{
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("MessList"));
    FList->setAccessibleName(QStringLiteral("Messungen"));
    FList->setToolTip(QStringLiteral("Kalibriermessungen"));
    FList->setRootIsDecorated(false);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the reference value may be corrected.
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the edit triggers off, this is the way into the editor, limited to column 0. It also
    // relies on the editable flag that AddPair gives each row.
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column == 0)
            FList->editItem(row, 0);
    });
    FList->setHeaderLabels({QStringLiteral("Referenz"), QStringLiteral("Prüfling"),
                            QStringLiteral("Differenz"), QStringLiteral("Abweichung"),
                            QStringLiteral("Bewertung")});
    FList->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                                        "border-bottom: 1px solid palette(mid); }"));
    // Four columns of 92 and one of 80 make 448 before scaling, which fits the fixed window width
    // of 512.
    for (int column = 0; column < 5; ++column)
        FList->setColumnWidth(column, Scale(column == 4 ? 80 : 92));
    Body().addWidget(FList, 1);

    QAction *remove = MakeAction("ActionDelete", QStringLiteral("Eintrag Löschen"), QString());
    remove->setEnabled(false);
    connect(remove, &QAction::triggered, this, [this] { DeletePair(); });
    connect(MakeAction("ActionXmlExport", QStringLiteral("XML-Export"),
                       QStringLiteral("Mesungen in XML-Datei exportieren")),
            &QAction::triggered, this, [this] {
                // An exception must not escape from a slot into Qt's event loop, so the error ends
                // here in a message.
                try {
                    ChooseXmlFile();
                } catch (const std::exception &error) {
                    TMessageDialog::Error(error);
                }
            });
    QAction *test = MakeAction("ActionTest", QStringLiteral("Testwerte"), QString());
    // The action exists in any case, so Action finds it by name; the debug flag just decides
    // whether it shows in the menu.
    test->setVisible(HasDebugFlag(debugTestwerteAktivierung));
    connect(test, &QAction::triggered, this, [this] { FillTestValues(); });
    QAction *exportDb = MakeAction("ActionExportDB", QStringLiteral("Export"),
                                   QStringLiteral("Zertifikat in Datenbank eintragen"));
    exportDb->setEnabled(false);
    // Init shows the action once a plug-in is connected, and EnableActions enables it when the
    // series is ready for export.
    exportDb->setVisible(false);
    connect(exportDb, &QAction::triggered, this, [this] {
        try {
            ExportToDatabase();
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    });
    FList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The list's actions form its context menu. The XML export gets no button in BuildButtons, so
    // this menu is where the user reaches it.
    FList->addActions({remove, &Action(QStringLiteral("ActionXmlExport")), test});
    connect(FList, &QTreeWidget::itemSelectionChanged, this,
            [this, remove] { remove->setEnabled(!FList->selectedItems().isEmpty()); });
    // This signal also fires when the program itself sets a text, an icon or flags, which is why
    // ShowRow and AddPair hold FInEnter meanwhile.
    connect(FList, &QTreeWidget::itemChanged, this, &TFormCalib::SollEdited);
}

void TFormCalib::BuildButtons()
{
    QAction *set = MakeAction("ActionSet", QStringLiteral("&Setzen"),
                              QStringLiteral("Kalibrierdatum im Sensorspeicher setzen"));
    set->setEnabled(false);
    connect(set, &QAction::triggered, this, [this] { Transmit(); });
    QAction *enter =
        MakeAction("ActionEnter", QStringLiteral("&Eintragen"), QStringLiteral("Messung übernehmen"));
    // Stays off until StabilChanged reports a stable value.
    enter->setEnabled(false);
    connect(enter, &QAction::triggered, this, [this] { EnterPair(); });
    QAction *preview =
        MakeAction("ActionPreview", QStringLiteral("&Zertifikat"), QStringLiteral("Zertifikat erstellen"));
    preview->setEnabled(false);
    connect(preview, &QAction::triggered, this, [this] {
        try {
            ShowCertificate();
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    });
    connect(MakeAction("ActionEditNote", QStringLiteral("Bemerkung"),
                       QStringLiteral("Bemerkung zur Kalibrierung")),
            &QAction::triggered, this, [this] { EditNote(); });
    auto *buttons = new QHBoxLayout;
    Body().addLayout(buttons);
    buttons->addWidget(ButtonFor(*set, QStringLiteral("ButtonSet")));
    buttons->addWidget(ButtonFor(ActionNew(), QStringLiteral("ButtonNew")));
    // Kept in a member because StabilChanged moves the focus to it.
    FButtonEnter = ButtonFor(*enter, QStringLiteral("ButtonEnter"));
    buttons->addWidget(FButtonEnter);
    buttons->addWidget(ButtonFor(*preview, QStringLiteral("ButtonPreview")));
    buttons->addWidget(ButtonFor(Action(QStringLiteral("ActionEditNote")), QStringLiteral("ButtonNote")));
    buttons->addWidget(ButtonFor(Action(QStringLiteral("ActionExportDB")), QStringLiteral("ButtonExportDB")));
    // The stretch pushes the buttons for switching off and closing to the right edge, away from
    // the working steps.
    buttons->addStretch(1);
    buttons->addWidget(ButtonFor(*ActionOff(), QStringLiteral("ButtonOff")));
    buttons->addWidget(ButtonFor(*ActionClose(), QStringLiteral("ButtonClose")));
}

// NewSeries has to come last: PrepareNumber asks for the production plug-in to choose the number
// and to lock its row, so the connection must have been tried before.
void TFormCalib::Init()
{
    TFormCalAdj::Init();
    ApplyRichtlinie(AdjustModel().Richtlinie());
    const QStringList testers = ReadTesterHistory();
    FComboWorker->addItems(testers);
    if (!testers.isEmpty())
        FComboWorker->setCurrentIndex(0);
    // A failure while connecting or reading the lists is reported and the window opens all the
    // same.
    try {
        IBoxPlugIns *plugIns = ConnectProduction();
        Action(QStringLiteral("ActionExportDB")).setVisible(plugIns != nullptr);
        if (plugIns)
            TakeDatabaseLists(*plugIns);
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
    NewSeries();
}

// Searches the whole widget tree by object name, so the names given in the Build methods are part
// of the interface and cannot be changed freely.
QWidget &TFormCalib::Control(const QString &name) const
{
    auto *control = findChild<QWidget *>(name);
    if (!control)
        throw Exception(QStringLiteral("Das Fenster \"Kalibrierung\" hat kein Element %1.").arg(name));
    return *control;
}

QAction &TFormCalib::Action(const QString &name) const
{
    // The window's own actions, else the inherited ones ("ActionOff", "ActionClose").
    QAction *action = FActions.value(name, findChild<QAction *>(name));
    if (!action)
        throw Exception(QStringLiteral("Das Fenster \"Kalibrierung\" hat keine Aktion %1.").arg(name));
    return *action;
}

// Compares the full caption, so "Temperatur" alone does not find "Temperatur / °C". An unknown
// caption raises instead of returning an empty value, which shows a mistyped key at once.
QTableWidgetItem &TFormCalib::EntryItem(const QString &row) const
{
    for (int i = 0; i < FValueList->rowCount(); ++i)
        if (FValueList->item(i, 0)->text() == row)
            return *FValueList->item(i, 1);
    throw Exception(QStringLiteral("Die Kalibriereigenschaften haben keine Zeile \"%1\".").arg(row));
}

QString TFormCalib::Entry(const QString &row) const
{
    return EntryItem(row).text();
}

void TFormCalib::SetEntry(const QString &row, const QString &value)
{
    EntryItem(row).setText(value);
}

// The texts go out as typed, neither trimmed nor converted to numbers. The note is passed as
// stored, in rich text; ExportXml later replaces it in plain form under its own entry.
TCertificateEntries TFormCalib::Entries() const
{
    TCertificateEntries entries;
    entries.Tester = FComboWorker->currentText();
    entries.Number = Entry(QStringLiteral("Nummer"));
    entries.Temperature = Entry(QStringLiteral("Temperatur / °C"));
    entries.Humidity = Entry(QStringLiteral("Feuchte / %"));
    entries.Client = Entry(QStringLiteral("Kunde"));
    entries.ClientName = Entry(QStringLiteral("Ku. Bezeichnung"));
    entries.OrderNo = Entry(QStringLiteral("Auftrags-Nr."));
    entries.Note = FBemerkung;
    return entries;
}

// One bad pair blocks the series until it is deleted or its reference is corrected. The size test
// is needed besides all_of, which is true for an empty list.
bool TFormCalib::IsSeriesValid()
{
    return FPairs.size() >= 3 &&
           std::all_of(FPairs.begin(), FPairs.end(), [](const TCalibPair &pair) { return pair.Valid(); });
}

void TFormCalib::StabilChanged(bool stabil, bool wasStabil)
{
    Action(QStringLiteral("ActionEnter")).setEnabled(stabil);
    // The focus moves just at the change from unstable to stable. Repeated reports of a stable
    // value would otherwise pull it away from a field in which the user is typing.
    if (stabil && !wasStabil)
        FButtonEnter->setFocus();
}

// A calibration has nothing to mark while its series grows.
void TFormCalib::ValidChanged(bool, bool)
{}

void TFormCalib::EnableActions(bool online, bool canSend)
{
    Action(QStringLiteral("ActionSet")).setEnabled(canSend);
    ActionOff()->setEnabled(online);
    const bool released = HasDebugFlag(debugKalibrierungFreigeben);
    // Without a plug-in the state calEnd comes with the written calibration date, with one not
    // before the export. The debug flag opens both certificate and export regardless of the state.
    Action(QStringLiteral("ActionPreview")).setEnabled(FCalibState == calEnd || released);
    // The export needs valid identities of box and main sensor on top of the state calDone; after
    // the export the state is calEnd and the action is off again.
    Action(QStringLiteral("ActionExportDB"))
        .setEnabled((FCalibState == calDone && IsValidId(Model().Version().BoxID) &&
                     IsValidId(AdjustModel().SensorID(snMain))) ||
                    released);
}

// The plug-in delivers one name per line; empty lines are dropped and the names sorted for
// picking.
void TFormCalib::TakeDatabaseLists(IBoxPlugIns &plugIns)
{
    QStringList testers =
        plugIns.GetData(ProductionPlugIn, woPerson).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    testers.sort();
    // Clearing the combo box would lose the tester already chosen, so the name is saved and put
    // back. As the box is editable, this works even if the database does not know the name.
    const QString tester = FComboWorker->currentText();
    FComboWorker->clear();
    FComboWorker->addItems(testers);
    FComboWorker->setCurrentText(tester);
    QStringList customers =
        plugIns.GetData(ProductionPlugIn, woKunde).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    customers.sort();
    FCustomers = customers;
}

void TFormCalib::ShowRow(QTreeWidgetItem &row, const TCalibPair &pair)
{
    // The old value is restored, not simply false: when AddPair calls this method, the guard has
    // to stay set until AddPair has finished.
    const bool inEnter = std::exchange(FInEnter, true);
    row.setText(0, pair.SollText());
    row.setText(1, pair.IstText());
    row.setText(2, pair.DiffText());
    row.setText(3, pair.PercentText());
    row.setText(4, pair.RatingText());
    row.setIcon(4, pair.Valid() ? FIconOk : FIconBad);
    FInEnter = inEnter;
}

void TFormCalib::AddPair(const TCalibPair &pair)
{
    const bool inEnter = std::exchange(FInEnter, true);
    FPairs.push_back(pair);
    // The constructor appends the row at the end, matching push_back. Sorting the list would break
    // this match of row and pair by index.
    auto *row = new QTreeWidgetItem(FList);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    ShowRow(*row, pair);
    FInEnter = inEnter;
}

// The pair must be built before the two Complete calls, as it reads from the same objects that
// they change.
void TFormCalib::EnterPair()
{
    AddPair(TCalibPair(AdjustModel().Richtlinie(), MesswertDUT().Rohwert(), MesswertRef().Messwert(),
                       MesswertDUT().Messwert()));
    MesswertDUT().Complete(std::nan(""));
    MesswertRef().Complete(std::nan(""));
    PointTaken();
}

void TFormCalib::SollEdited(QTreeWidgetItem *row, int column)
{
    // Skips changes made by the program and columns other than the reference; without the guard,
    // ShowRow below would lead back into this method.
    if (FInEnter || column != 0)
        return;
    const int index = FList->indexOfTopLevelItem(row);
    if (index < 0 || std::size_t(index) >= FPairs.size())
        return;
    TCalibPair &pair = FPairs[std::size_t(index)];
    bool ok = false;
    // Both decimal signs work: "500,2" and "500.2" give 500.2. A thousands separator does not,
    // since "1.000,5" becomes "1.000.5" and fails to convert.
    const double value =
        QString(row->text(0)).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    // A typed "nan" converts without error but fails both comparisons, so it is rejected like a
    // value out of range.
    if (ok && value >= MinSoll && value <= MaxSoll)
        pair.SetSollwert(value);
    // Runs after a rejected entry too and then puts the old reference back into the cell; after an
    // accepted one it refreshes difference, percentage and rating.
    ShowRow(*row, pair);
    UpdateState();
}

void TFormCalib::DeletePair()
{
    const QList<QTreeWidgetItem *> selected = FList->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = FList->indexOfTopLevelItem(selected.first());
    // The index is taken before anything is removed and used for both containers, which keeps the
    // remaining rows and pairs aligned.
    FPairs.erase(FPairs.begin() + index);
    // Taking the item out hands its ownership to the caller, so it has to be deleted here.
    delete FList->takeTopLevelItem(index);
    // The displays go back to the last remaining pair, whichever pair was deleted. With none left
    // they keep what they show.
    if (!FPairs.empty()) {
        MesswertDUT().Complete(FPairs.back().Istwert());
        MesswertRef().Complete(FPairs.back().Sollwert());
    }
    UpdateState();
}

void TFormCalib::NewSeries()
{
    FList->clear();
    FPairs.clear();
    TFormCalAdj::NewSeries();
    PrepareNumber();
    // Set before UpdateState so that certificate and export close again for the new series, unless
    // the debug flag releases them.
    FCalibState = calNew;
    UpdateState();
}

// Gives the new series its certificate number. Without a plug-in, 12 becomes 13 if it was used and
// stays 12 if not. With a plug-in the count from the database replaces it, and a count of 40 gives
// 41 in either case.
void TFormCalib::PrepareNumber()
{
    if (FNumUsed)
        StoreNumber();
    // The production database counts the certificates itself.
    IBoxPlugIns *plugIns = Production();
    if (plugIns)
        FNumber = plugIns->GetInfo(ProductionPlugIn, woAnzahl);
    if (FNumUsed || plugIns)
        ++FNumber;
    FNumUsed = false;
    SetEntry(QStringLiteral("Nummer"), QString::number(FNumber));
    // With the plug-in the row can be selected but not edited, since the database assigns the
    // number; otherwise the user may type one, which ShowCertificate reads back.
    EntryItem(QStringLiteral("Nummer"))
        .setFlags(plugIns ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

void TFormCalib::ReadRegistry()
{
    TRegistry reg(KEY_READ);
    // Without the key, the defaults of the class remain: number 1 and an empty standard remark.
    if (!reg.OpenKey(CalibKey, false))
        return;
    FNumber = reg.GetInteger(QStringLiteral("Number"), 1);
    FStandBem = reg.GetString(QStringLiteral("Note"), QString());
}

// Writes number and standard remark together, so EditNote uses it to save the remark as well.
// Raises when the key cannot be created.
void TFormCalib::StoreNumber()
{
    TRegistry reg;
    if (!reg.OpenKey(CalibKey, true))
        throw Exception(
            QStringLiteral("Der Registrierungsschlüssel \"%1\" kann nicht angelegt werden.").arg(CalibKey));
    reg.WriteInteger(QStringLiteral("Number"), FNumber);
    reg.WriteString(QStringLiteral("Note"), FStandBem);
}

void TFormCalib::Transmit()
{
    TFormCalAdj::Transmit();
    // The series is not closed on sending but in this callback, so the state stays unchanged until
    // the box model reports back.
    Model().SetCalibDate([this] {
        // With the plug-in the testers come from the database, so the local history is left alone.
        if (!Production())
            KeepTester();
        // Moves a running series only. Writing the date again after an export must not throw the
        // state back from calEnd to calDone.
        if (FCalibState == calNew)
            FCalibState = Production() ? calDone : calEnd;
        ShowIdentity(Model().Online());
        UpdateState();
    });
}

// A new name goes to the front and a known one keeps its place. With eight names kept, a ninth
// pushes out the last.
void TFormCalib::KeepTester()
{
    const QString name = FComboWorker->currentText().trimmed();
    if (name.isEmpty())
        return;
    QStringList testers;
    for (int i = 0; i < FComboWorker->count(); ++i)
        testers << FComboWorker->itemText(i);
    if (!testers.contains(name))
        testers.prepend(name);
    while (testers.size() > MaxTesters)
        testers.removeLast();
    // Refilling clears the edit field, so the trimmed name is set again afterwards.
    FComboWorker->clear();
    FComboWorker->addItems(testers);
    FComboWorker->setCurrentText(name);
    WriteTesterHistory(testers);
}

// Offline, all three fields are emptied so that they never show the identity of a device no longer
// connected.
void TFormCalib::ShowIdentity(bool online)
{
    FStaticKalDat->setText(online ? DatumToStr(Model().CalibDate(), false) : QString());
    FStaticEBox->setText(online ? IdToStr(Model().Version().BoxID, true) : QString());
    FStaticSensor->setText(online ? IdToStr(AdjustModel().SensorID(snMain), true) : QString());
}

void TFormCalib::SensorConnected(ISensor &sender, bool online)
{
    TFormCalAdj::SensorConnected(sender, online);
    // The fields name the main sensor, so events from other sensors leave them as they are.
    if (sender.GetNum() == snMain)
        ShowIdentity(online);
}

void TFormCalib::FillTestValues()
{
    AdjustModel().FillTestIDs();
    ShowIdentity(true);
    const TRichtlinie standard = AdjustModel().Richtlinie();
    // Appends to the pairs already in the list; it does not start a new series.
    for (const TTestPair &pair : TestPairs)
        AddPair(TCalibPair(standard, pair.Raw, pair.Soll, pair.Ist));
    // Sets the state that Transmit would reach, without writing a calibration date to a box.
    FCalibState = Production() ? calDone : calEnd;
    UpdateState();
}

void TFormCalib::ChooseXmlFile()
{
    QFileDialog dialog(this, QStringLiteral("Messungen speichern"));
    // Serves as the suggested name and then holds the chosen one: serial number 1234 suggests
    // "Sensor 1234".
    QString fileName = QStringLiteral("Sensor ") + QString::number(AdjustModel().SensorID(snMain).SNr);
    if (ExecSaveDialog(dialog, ftXml, fileName))
        ExportXml(fileName);
}

void TFormCalib::ExportXml(const QString &fileName) const
{
    TPropList list;
    CalibrationData(AdjustModel(), Entries(), list);
    list.Add(QStringLiteral("Morvellant"), QString(), ProgramVersionText());
    list.Add(QStringLiteral("Note"), QString(), RtfToPlainText(FBemerkung).trimmed());
    list.Add(QStringLiteral("CalDate"), QString(), DatumToStr(Model().CalibDate(), false));
    auto measures = std::make_unique<TPropItem>(QStringLiteral("Measures"), QString(), QString());
    // Fifteen significant digits keep a typed decimal as it was, 100.1 staying "100.1", and the
    // decimal sign is a point whatever the system language.
    const auto number = [](double value) { return QString::number(value, 'g', 15); };
    for (const TCalibPair &pair : FPairs) {
        auto item = std::make_unique<TPropItem>(QStringLiteral("Item"), QString(), QString());
        item->Add(std::make_unique<TPropItem>(QStringLiteral("Raw"), QString(), number(pair.Rohwert())));
        item->Add(std::make_unique<TPropItem>(QStringLiteral("Ref"), QString(), number(pair.Sollwert())));
        item->Add(std::make_unique<TPropItem>(QStringLiteral("Val"), QString(), number(pair.Istwert())));
        measures->Add(std::move(item));
    }
    list.Append(std::move(measures));
    CertificateDocument(list)->Save(fileName);
}

// The identities from FillIniFile must be written first, because the calibration date is read back
// from their section further down.
QString TFormCalib::ExportText() const
{
    TIniFileX ini;
    AdjustModel().FillIniFile(ini);
    const QString calib = QStringLiteral("Calib");
    const QString lookup = QStringLiteral("Lookup");
    ini.WriteString(calib, QStringLiteral("CalibNo"), Entry(QStringLiteral("Nummer")));
    ini.WriteString(calib, QStringLiteral("Temp"), Entry(QStringLiteral("Temperatur / °C")));
    ini.WriteString(calib, QStringLiteral("Feucht"), Entry(QStringLiteral("Feuchte / %")));
    ini.WriteString(lookup, QStringLiteral("Kunde"), Entry(QStringLiteral("Kunde")));
    ini.WriteString(calib, QStringLiteral("Bez"), Entry(QStringLiteral("Ku. Bezeichnung")));
    ini.WriteString(calib, QStringLiteral("Auftrag"), Entry(QStringLiteral("Auftrags-Nr.")));
    ini.WriteString(lookup, QStringLiteral("Person"), FComboWorker->currentText());
    // Copies the date that FillIniFile put under "Sensor"; if there is none, "0" is written.
    ini.WriteString(calib, QStringLiteral("Datum"),
                    ini.ReadString(QStringLiteral("Sensor"), QStringLiteral("CalDate"), QStringLiteral("0")));
    for (std::size_t i = 0; i < FPairs.size(); ++i) {
        // Sections count from zero with two digits: the first pair is "Messung 00", the eleventh
        // "Messung 10". Raw values are not part of this text.
        const QString section = QStringLiteral("Messung %1").arg(int(i), 2, 10, QLatin1Char('0'));
        ini.WriteString(section, QStringLiteral("Ref"), QString::number(FPairs[i].Sollwert(), 'g', 15));
        ini.WriteString(section, QStringLiteral("Meas"), QString::number(FPairs[i].Istwert(), 'g', 15));
    }
    return ini.Text();
}

void TFormCalib::ExportToDatabase()
{
    IBoxPlugIns *plugIns = Production();
    if (!plugIns)
        return;
    // If this raises, number and state stay as they were, and the export can be repeated.
    plugIns->SetData(ProductionPlugIn, waAppend, woKalib, ExportText());
    // Asked after the data is handed over, so the number shown is the one the database reports
    // then, replacing the forecast made by PrepareNumber.
    FNumber = plugIns->GetInfo(ProductionPlugIn, woNummer);
    SetEntry(QStringLiteral("Nummer"), QString::number(FNumber));
    FCalibState = calEnd;
    FNumUsed = true;
    UpdateState();
}

void TFormCalib::ShowCertificate()
{
    // The program's window "Certif" makes the certificate and keeps its look.
    TFormManager *manager = TFormManager::Instance();
    TFormLook *look = manager ? manager->TryFindLook(QStringLiteral("Certif")) : nullptr;
    QWidget *window = look ? look->CreateForm(this) : nullptr;
    // Set up before the first possible exit, so the window is destroyed on return and on an
    // exception alike. The results must therefore be read before this method ends.
    const auto destroy = qScopeGuard([&] {
        if (window)
            look->DestroyForm();
    });
    // Casting a null pointer gives null, so a missing manager, look or window ends in the same
    // error as a window of the wrong type.
    auto *form = dynamic_cast<ICertificateForm *>(window);
    if (!form)
        throw Exception(QStringLiteral("Das Kalibrierzertifikat kann nicht erstellt werden: Das Programm hat "
                                       "kein Fenster \"Certif\" für Zertifikate."));
    // The form must have its data before Start, and whether a certificate was published can be
    // asked only after Start returns.
    CertificateData(AdjustModel(), Entries(), FPairs, QDate::currentDate(), form->CertificateData());
    look->Start(this, QString());
    if (!form->CertificatePublished())
        return;
    bool ok = false;
    // Takes the number from the row because the user may have changed it there. Text that is no
    // whole number, such as "A12", leaves FNumber and FNumUsed untouched.
    const int number = Entry(QStringLiteral("Nummer")).trimmed().toInt(&ok);
    if (ok) {
        FNumber = number;
        FNumUsed = true;
    }
}

void TFormCalib::EditNote()
{
    // The editor is made on first use and kept for later calls; as a child of this window it is
    // destroyed with it.
    if (!FFormEditNote) {
        FFormEditNote = new TFormEditNote(this);
        FFormEditNote->setWindowTitle(QStringLiteral("Bemerkungen zur Kalibrierung"));
    }
    try {
        // The dialog works on both remarks, and its result tells whether to save. What StoreNumber
        // writes is the standard remark; the remark of this calibration stays in memory.
        if (FFormEditNote->Dialog(FBemerkung, FStandBem))
            StoreNumber();
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}

// A failed save is reported but does not stop the window from closing, because the base class call
// stands outside the try block.
void TFormCalib::done(int result)
{
    try {
        if (FNumUsed)
            StoreNumber();
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
    TFormCalAdj::done(result);
}
