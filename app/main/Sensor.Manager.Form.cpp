/*
 * Shows a list of device tiles above a table with the properties of the selected device. Showing
 * the window, choosing a kind, the button and DeviceChanged all lead to Refresh, which fetches the
 * devices of the checked kind into FDevices and rebuilds the list from them. Selecting a row makes
 * the list emit currentRowChanged, and ShowDetails fills the table from the same index of
 * FDevices. List rows and FDevices therefore have to keep the same order and change together.
 */
#include "app/main/Sensor.Manager.Form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Sensor.Manager.Form", text);
}

// The picture of a device's kind.
QIcon KindIcon(TDeviceType type)
{
    QStyle *style = QApplication::style();
    switch (type) {
    case devUSB:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case devBLE:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case devCOM:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case devD2XX:
        return style->standardIcon(QStyle::SP_DriveFDIcon);
    }
    // A kind without a picture gets a null icon, whose pixmap is empty, so its tile shows text
    // alone.
    return {};
}

// One drawn item of the device list: the kind's picture, the name in bold and the description.
QWidget *DeviceTile(const TDeviceItem &device)
{
    // The tile has no parent yet; Refresh hands it to the list, which then owns it. The labels
    // hold their own copies of the texts and do not refer to the device afterwards.
    auto *tile = new QWidget;
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(KindIcon(device.DevType).pixmap(32, 32));
    auto *title = new QLabel(device.Name);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *content = new QLabel(device.Description);
    content->setObjectName(QStringLiteral("LabelContent"));
    content->setWordWrap(true);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(title);
    text->addWidget(content);
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(image);
    layout->addLayout(text, 1);
    return tile;
}

} // namespace

// The reporter has to be callable, because Refresh calls it without a test. Widgets created here
// without a parent get one when the layouts and the splitter take them in.
TFormDeviceManager::TFormDeviceManager(QWidget *parent, TReporter reporter)
    : QWidget(parent, Qt::Window), FReporter(std::move(reporter)), FRadioGroupDevice(new QButtonGroup(this)),
      FControlListDevice(new QListWidget), FListView(new QTreeWidget),
      FButtonRefresh(new QPushButton(Tr("Aktualisieren")))
{
    setObjectName(QStringLiteral("FormDeviceManager"));
    setWindowTitle(Tr("Gerätemanager"));
    resize(532, 383);
    auto *kinds = new QGroupBox(Tr("Gerätetyp"));
    kinds->setObjectName(QStringLiteral("RadioGroupDevice"));
    auto *kindLayout = new QHBoxLayout(kinds);
    // Kinds and captions pair up by index; a new kind needs an entry in both arrays and a higher
    // loop limit.
    const TDeviceType types[] = {devUSB, devBLE, devCOM, devD2XX};
    const char *const captions[] = {"USB", "BLE", "COM", "D2XX"};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromLatin1(captions[i]));
        // The button's id is the kind itself, which lets Refresh cast checkedId() straight back to
        // TDeviceType.
        FRadioGroupDevice->addButton(radio, int(types[i]));
        kindLayout->addWidget(radio);
    }
    // One kind has to be checked before the first Refresh, as checkedId() is -1 without a choice.
    // Checking it from code emits no idClicked, so the first report waits for showEvent.
    FRadioGroupDevice->button(devUSB)->setChecked(true);
    connect(FRadioGroupDevice, &QButtonGroup::idClicked, this, &TFormDeviceManager::Refresh);

    FControlListDevice->setObjectName(QStringLiteral("ControlListDevice"));
    connect(FControlListDevice, &QListWidget::currentRowChanged, this, &TFormDeviceManager::ShowDetails);
    FListView->setObjectName(QStringLiteral("ListView"));
    FListView->setRootIsDecorated(false);
    FListView->setHeaderLabels({Tr("Schlüssel"), Tr("Wert")});
    FListView->setColumnWidth(0, 102);
    FListView->setColumnWidth(1, 450);
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(FControlListDevice);
    splitter->addWidget(FListView);
    FButtonRefresh->setObjectName(QStringLiteral("ButtonRefresh"));
    connect(FButtonRefresh, &QPushButton::clicked, this, &TFormDeviceManager::Refresh);

    auto *top = new QHBoxLayout;
    top->addWidget(kinds, 1);
    top->addWidget(FButtonRefresh, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
}

TFormDeviceManager::~TFormDeviceManager() = default;

void TFormDeviceManager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TFormDeviceManager::DeviceChanged()
{
    // A hidden window skips the report; it catches up in showEvent when it is shown again.
    if (isVisible())
        Refresh();
}

void TFormDeviceManager::Refresh()
{
    // The assignment frees the previous devices. It comes before the list is cleared, so a row
    // change signalled meanwhile is checked against the new devices.
    FDevices = FReporter(TDeviceType(FRadioGroupDevice->checkedId()));
    FControlListDevice->clear();
    FListView->clear();
    for (const auto &device : FDevices) {
        auto *item = new QListWidgetItem(FControlListDevice);
        QWidget *tile = DeviceTile(*device);
        // A list row does not take its height from the widget set on it, so the tile's size is
        // passed on to the item.
        item->setSizeHint(tile->sizeHint());
        FControlListDevice->setItemWidget(item, tile);
    }
    // Selecting the first row fills the table through ShowDetails; without devices the table stays
    // empty.
    if (!FDevices.empty())
        FControlListDevice->setCurrentRow(0);
}

void TFormDeviceManager::ShowDetails(int row)
{
    FListView->clear();
    // The list reports row -1 when nothing is current, and the table then stays cleared.
    if (row < 0 || row >= int(FDevices.size()))
        return;
    for (const auto &[name, value] : FDevices[std::size_t(row)]->Details)
        new QTreeWidgetItem(FListView, {name, value});
}
