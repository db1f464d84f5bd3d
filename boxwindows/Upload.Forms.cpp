/*
 * Implements the windows that load measurements from the box: a common base for progress and the
 * overwrite question, one window that starts by itself and one that waits for its button.
 * CreateModel of the derived window chooses the filing object FSaveMeas and passes it to the
 * upload model, and the base's Init relies on it afterwards. The model reports back through
 * ProgressBegin, Progress and ProgressEnd. TFormUploadOne starts after a start notice once its
 * timer finds the model ready, while TFormUploadAll starts from StartStop; both first ask the
 * shared TUploadDlgs for a usable folder.
 */
#include "boxwindows/Upload.Forms.h"

#include "app/options/Unit_Options.h"
#include "app/options/Upload.Settings.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Upload.Dlgs.h"
#include "measurement/Measure.Main.h"
#include "ui/controls/FormTypes.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Upload.Forms", text);
}

QLabel *Panel(QWidget *owner, const char *name, const QString &hint)
{
    auto *panel = new QLabel(owner);
    panel->setObjectName(QLatin1String(name));
    panel->setToolTip(hint);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

// A measurement of the window's own with the settings it files by.
struct TOwnMeas
{
    explicit TOwnMeas(TOptions &options) : Settings(options), Meas(options.Richtlinie, Settings) {}
    // Declared before Meas because members are built in the order of declaration and Meas is
    // constructed from the settings.
    TUploadSettings Settings;
    TMeas Meas;
};
} // namespace

// ---- TFormUpload -------------------------------------------------------------------------------------

TFormUpload::TFormUpload(QWidget *owner, TBoxWindows &windows) : TFormSensor(owner), FWindows(windows)
{
    setWindowTitle(Tr("Messdaten laden"));
    setToolTip(Tr("Messdaten von Box hochladen"));
    FProgressBarSingle = new QProgressBar(this);
    FProgressBarSingle->setObjectName(QStringLiteral("ProgressBarSingle"));
    FProgressBarSingle->setToolTip(Tr("Fortschritt (Messung)"));
    FProgressBarSingle->setTextVisible(false);
    SetNamePanel(2);
}

std::shared_ptr<TMeasUpload> TFormUpload::ProgramMeas() const
{
    // The empty deleter keeps the shared pointer from freeing an object that the program owns. The
    // measurement must therefore outlive each holder of this pointer.
    return std::shared_ptr<TMeasUpload>(&FWindows.Meas(), [](TMeasUpload *) {});
}

void TFormUpload::Init()
{
    // Has to come before the next line, which needs FSaveMeas to be set by CreateModel.
    TFormSensor::Init();
    FSaveMeas->SetOnFileExists(&TFormUpload::AskOverwrite);
}

QString TFormUpload::PanelHint(int index) const
{
    return index == 1 ? Tr("Aktuelle Messung") : TFormSensor::PanelHint(index);
}

// Returns whether the file may be overwritten. overwriteAll is only ever set to true here, so the
// caller has to initialise it. Cancel is the default button, so a hasty Enter keeps the file.
bool TFormUpload::AskOverwrite(const QString &fileName, bool &overwriteAll)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    Tr("Die Datei \"%1\" existiert bereits, soll sie überschrieben werden?")
                        .arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::Yes | QMessageBox::Cancel | QMessageBox::YesToAll,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::YesToAll)
        overwriteAll = true;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

void TFormUpload::ProgressBegin(int volume)
{
    SetPanelText(snRef, UploadModel().UpldName());
    // An empty measurement gets the range 0 to 1, because a QProgressBar with the range 0 to 0
    // shows a busy animation instead of a position.
    FProgressBarSingle->setRange(0, std::max(volume, 1));
    FProgressBarSingle->setValue(0);
}

void TFormUpload::Progress(int position)
{
    // The position can pass the announced volume, since samples of a separate travel curve are
    // counted on top of the force samples. With a maximum of 1000, position 1334 is shown as 1000.
    SetProgress(*FProgressBarSingle, std::min(position, FProgressBarSingle->maximum()));
}

void TFormUpload::ProgressEnd()
{
    // Fills the bar even when fewer samples arrived than the header announced.
    FProgressBarSingle->setValue(FProgressBarSingle->maximum());
}

// ---- TFormUploadOne ----------------------------------------------------------------------------------

TFormUploadOne::TFormUploadOne(QWidget *owner, TBoxWindows &windows) : TFormUpload(owner, windows)
{
    setObjectName(QStringLiteral("FormUploadOne"));
    Body().addWidget(ProgressBarSingle());
    auto *buttonCancel = new QPushButton(Tr("&Abbrechen"), this);
    buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttonCancel, &QPushButton::clicked, this, &QWidget::close);
    Body().addWidget(buttonCancel, 0, Qt::AlignRight);
    FIdle = new QTimer(this);
    FIdle->setInterval(20);
    connect(FIdle, &QTimer::timeout, this, &TFormUploadOne::CheckStart);
    resize(360, 120);
}

std::shared_ptr<TSensorModel> TFormUploadOne::CreateModel()
{
    FSaveMeas = ProgramMeas();
    TOptions &options = FWindows.Options();
    // With PrevUpload the model also fetches older measurements still stored in the box before it
    // reads the last sequence; otherwise it reads that sequence only.
    if (options.PrevUpload)
        return TSensorModel::Make<TUploadAutoModel>(*this, FSaveMeas, options);
    return TSensorModel::Make<TUploadOneModel>(*this, FSaveMeas, options);
}

bool TFormUploadOne::event(QEvent *event)
{
    if (event->type() == TStartNotice::EventType) {
        // The travel offset as the measuring window wrote it, in the user's number format.
        const QString command = static_cast<TStartNotice *>(event)->Command;
        bool ok = false;
        const double offset = QLocale().toDouble(command, &ok);
        // A command that is no number in the user's locale counts as offset 0. The offset is set
        // before the timer runs, so the model has it when the upload starts.
        UploadModel().SetWegOffset(ok ? offset : 0.0);
        FStarted = true;
        FIdle->start();
    }
    return TFormUpload::event(event);
}

// Polled by the timer until the notice has come and the model is ready, online and not yet
// running.
void TFormUploadOne::CheckStart()
{
    TUploadModel &model = UploadModel();
    if (!FStarted || model.Run() || !model.Ready() || !model.Online())
        return;
    // Stopped before CanUpload, which may open a modal dialog: its event loop would keep the timer
    // firing and call this method again.
    FIdle->stop();
    if (FWindows.UploadDlgs().CanUpload())
        model.Start();
    else
        close();
}

// ---- TFormUploadAll ----------------------------------------------------------------------------------

TFormUploadAll::TFormUploadAll(QWidget *owner, TBoxWindows &windows) : TFormUpload(owner, windows)
{
    setObjectName(QStringLiteral("FormUploadAll"));
    auto *grid = new QGridLayout;
    Body().addLayout(grid);
    auto *labelDirectory = new QLabel(Tr("Speichern im Ordner"), this);
    FPanelDirectory = Panel(this, "PanelDirectory", Tr("Ordner für die Dateiablage"));
    FPanelDirectory->setMinimumWidth(240);
    FButtonDirectory = new QPushButton(Tr("Durchsuchen ..."), this);
    FButtonDirectory->setObjectName(QStringLiteral("ButtonDirectory"));
    FButtonDirectory->setToolTip(Tr("Ordner für die Dateiablage ändern"));
    connect(FButtonDirectory, &QPushButton::clicked, this, [this] { FWindows.UploadDlgs().ChooseFolder(); });
    grid->addWidget(labelDirectory, 0, 0);
    grid->addWidget(FPanelDirectory, 0, 1, 1, 2);
    grid->addWidget(FButtonDirectory, 0, 3);
    const struct
    {
        const char *Name;
        QString Label, Hint;
        // Points to the member that receives the label made in the loop below.
        QLabel **Target;
    } panels[] = {
        {"PanelUmfang", Tr("Umfang"), Tr("Anzahl der abholbaren Messungen"), &FPanelUmfang},
        {"PanelKByte", Tr("Daten"), Tr("Anzahl der zu transferierenden Bytes"), &FPanelKByte},
        {"PanelZeit", Tr("Zeit"), Tr("Geschätzte Zeit für den Transfer"), &FPanelZeit},
    };
    int row = 1;
    for (const auto &panel : panels) {
        *panel.Target = Panel(this, panel.Name, panel.Hint);
        grid->addWidget(new QLabel(panel.Label, this), row, 0);
        grid->addWidget(*panel.Target, row, 1);
        ++row;
    }
    FButtonStartStop = new QPushButton(Tr("&Start"), this);
    FButtonStartStop->setObjectName(QStringLiteral("ButtonStartStop"));
    FButtonStartStop->setToolTip(Tr("Datentransfer Starten"));
    // Stays disabled until SetSensor sees an online box with measurements to fetch.
    FButtonStartStop->setEnabled(false);
    connect(FButtonStartStop, &QPushButton::clicked, this, &TFormUploadAll::StartStop);
    grid->addWidget(FButtonStartStop, 1, 3);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setToolTip(Tr("Fortschritt (Gesamt)"));
    Body().addWidget(ProgressBarSingle());
    Body().addWidget(FProgressBar);
    resize(480, 220);
}

std::shared_ptr<TSensorModel> TFormUploadAll::CreateModel()
{
    TOptions &options = FWindows.Options();
    // With sfOpenLast the uploads go into the program's measurement; otherwise into one that lives
    // only as long as its holders.
    if (options.SensFlags.contains(sfOpenLast)) {
        FSaveMeas = ProgramMeas();
    } else {
        auto own = std::make_shared<TOwnMeas>(options);
        // Points to Meas but shares ownership of the whole TOwnMeas, so the settings live as long
        // as the measurement built from them.
        FSaveMeas = std::shared_ptr<TMeasUpload>(own, &own->Meas);
    }
    return TSensorModel::Make<TUploadAllModel>(*this, FSaveMeas, options);
}

void TFormUploadAll::Init()
{
    // The base comes first: ProgressBegin and Progress below already ask the model for its
    // numbers.
    TFormUpload::Init();
    FWindows.UploadDlgs().SetDisplay(FPanelDirectory);
    // Fills the panels and resets the bar of the single measurement while nothing is loading yet.
    ProgressBegin(1);
    Progress(0);
}

QString TFormUploadAll::Umfang() const
{
    return FPanelUmfang->text();
}

QString TFormUploadAll::KByte() const
{
    return FPanelKByte->text();
}

QString TFormUploadAll::Zeit() const
{
    return FPanelZeit->text();
}

void TFormUploadAll::SetSensor(ISensor &sender)
{
    TFormUpload::SetSensor(sender);
    FButtonStartStop->setEnabled(sender.GetOnline() && AllModel().Measures() > 0);
}

void TFormUploadAll::SensorConnected(ISensor &sender, bool online)
{
    TFormUpload::SensorConnected(sender, online);
    if (!online)
        return;
    // The total bar runs over the volume of all stored measurements, at least 1 to avoid the busy
    // animation.
    FProgressBar->setRange(0, std::max(AllModel().Volume(), 1));
    ProgressBegin(1);
    Progress(0);
}

void TFormUploadAll::ProgressBegin(int volume)
{
    TFormUpload::ProgressBegin(volume);
    // Counts down during the upload and includes the measurement about to be read: with three
    // stored, the panel shows 3, then 2, then 1.
    const int measures = AllModel().Measures();
    FPanelUmfang->setText(measures <= 0 ? Tr("keine Messungen") : Tr("%1 Messungen").arg(measures));
}

void TFormUploadAll::Progress(int position)
{
    TFormUpload::Progress(position);
    TUploadAllModel &model = AllModel();
    // The total is cut to the bar's maximum for the same reason as the single progress.
    FProgressBar->setValue(std::min(model.Loaded(), FProgressBar->maximum()));
    FPanelKByte->setText(model.KByte() <= 0 ? QStringLiteral("0") : Tr("%1 KByte").arg(model.KByte()));
    FPanelZeit->setText(model.Zeit() <= 0 ? QStringLiteral("0") : Tr("%1 Sek.").arg(model.Zeit()));
}

void TFormUploadAll::StartStop()
{
    // While the upload runs, the button cancels by closing the window.
    if (AllModel().Run()) {
        close();
        return;
    }
    if (!FWindows.UploadDlgs().CanUpload())
        return;
    // Locked from here on, so that this button cannot change the folder while files are going into
    // it.
    FButtonDirectory->setEnabled(false);
    FButtonStartStop->setText(Tr("Abbrechen"));
    AllModel().Start();
}
