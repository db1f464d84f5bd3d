/*
 * Lets the user start or stop the log of one protocol. The constructor builds the controls,
 * showEvent fetches the command text of the window's registration, and FormShow turns it into the
 * logger type and its factory. RadioClick keeps the two file options in step with the chosen
 * target, and ButtonOkClick passes the choice to the factory.
 */
#include "app/main/Logging.Form.h"

#include "app/main/Logging.Loggers.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "ui/controls/FormManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Logging.Form", text);
}

// Returns the widget with its own type, so that the constructor's initialisers can create, name
// and explain a control in one expression.
template <class T>
T *Named(T *widget, const char *name, const char *hint = nullptr)
{
    widget->setObjectName(QString::fromLatin1(name));
    if (hint)
        widget->setToolTip(Tr(hint));
    return widget;
}

} // namespace

TFormLogging::TFormLogging(QWidget *parent)
    : TFormOC(parent),
      FRadioEnableNet(Named(new QRadioButton(Tr("Log über Netzwerk aktivieren")), "RadioEnableNet")),
      FRadioEnableFile(Named(new QRadioButton(Tr("Log in Datei aktivieren")), "RadioEnableFile")),
      FRadioDisable(Named(new QRadioButton(Tr("Log deaktivieren")), "RadioDisable")),
      FCheckBoxNew(
          Named(new QCheckBox(Tr("Neue Datei")), "CheckBoxNew", "Vorhandene überschreiben oder anhängen")),
      FCheckBoxText(Named(new QCheckBox(Tr("Text-Datei")), "CheckBoxText", "Text oder Log-Datei"))
{
    setObjectName(QStringLiteral("FormLogging"));
    setWindowTitle(Tr("Logging"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(FRadioEnableNet);
    layout->addWidget(FRadioEnableFile);
    auto *boxes = new QVBoxLayout;
    boxes->setContentsMargins(24, 0, 0, 0);
    boxes->addWidget(FCheckBoxText);
    boxes->addWidget(FCheckBoxNew);
    layout->addLayout(boxes);
    layout->addWidget(FRadioDisable);
    layout->addStretch();
    // Set before the signals are connected, so RadioClick does not run yet; the two boxes are
    // disabled by hand to match.
    FRadioEnableNet->setChecked(true);
    FCheckBoxNew->setEnabled(false);
    FCheckBoxText->setEnabled(false);
    for (QRadioButton *radio : {FRadioEnableNet, FRadioEnableFile, FRadioDisable})
        connect(radio, &QRadioButton::toggled, this, &TFormLogging::RadioClick);
    // OK closes the window only when the log did what was chosen.
    ButtonOk()->disconnect(this);
    connect(ButtonOk(), &QPushButton::clicked, this, &TFormLogging::ButtonOkClick);
}

void TFormLogging::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    // A fixed dialog border: the window keeps the size of its contents with the buttons.
    setFixedSize(sizeHint());
    // Without a form manager or a registered look the command is empty, which selects the sensor
    // log.
    const TFormLook *look =
        TFormManager::Instance() ? TFormManager::Instance()->TryFindFormLook(this) : nullptr;
    FormShow(look ? look->Command() : QString());
}

void TFormLogging::FormShow(const QString &command)
{
    // Decoding comes first: an unknown name raises before the logger, the factory or the caption
    // has changed.
    FLogger = TLoggerNames::Decode(command);
    FFactory = &LoggerFactory(FLogger);
    setWindowTitle(FFactory->HandlerName());
    (FFactory->ActiveLog() ? FRadioDisable : FRadioEnableFile)->setChecked(true);
    // Called directly because setChecked sends no signal when the button was already checked.
    RadioClick();
}

void TFormLogging::RadioClick()
{
    const bool file = FRadioEnableFile->isChecked();
    FCheckBoxNew->setEnabled(file);
    FCheckBoxText->setEnabled(file);
}

void TFormLogging::ButtonOkClick()
{
    try {
        // Without a show before it there is no factory yet; the empty command supplies the sensor
        // log's.
        if (!FFactory)
            FormShow(QString());
        if (FRadioEnableNet->isChecked())
            FFactory->CreateLog(targNetwork, true);
        else if (FRadioEnableFile->isChecked())
            FFactory->CreateLog(FCheckBoxText->isChecked() ? targTextFile : targLogFile,
                                FCheckBoxNew->isChecked());
        else
            FFactory->CloseLog();
    } catch (...) {
        // The error is reported here and accept is skipped, so the user can choose another target
        // in the same window.
        HandleApplicationException(std::current_exception());
        return;
    }
    accept();
}
