/*
 * Leads the user through creating a database: connection parameters, progress, result. Ok on the
 * first page builds the connect record and hands it to TDataMain::CreateDataBase; from then on the
 * bus messages for start, step, stop and error drive the pages, and Ok on the result page opens
 * the connection and accepts. SetMode sets the page and the button states from the mode, so each
 * change of step goes through it. The bus handlers are registered in showEvent and removed in
 * hideEvent or the destructor, and the window starts at the parameters each time it is shown.
 */
#include "dbwindows/Data.CreateDatabase.h"

#include "database/Data.Connect.h"
#include "database/Data.Main.h"
#include "dbwindows/Data.ConnectFrame.h"
#include "foundation/base/DebugFlags.h"
#include "ui/controls/FormUtils.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Datenbankerstellung");

// Names what was made: the file of a file database, which the user looks for when the shared data folder
// was not his to write and it went to his own; the catalog on a server.
QString ResultText(const TConnectInfo &info)
{
    const QString made = IsFileDatabase(info) ? QDir::toNativeSeparators(info.Source) : info.Catalog;
    return QStringLiteral("Die Datenbank \"%1\" konnte erfolgreich erstellt werden").arg(made);
}

} // namespace

TDialogCreateDatabase::TDialogCreateDatabase(QWidget *parent)
    : QDialog(parent), FPanels(new QStackedWidget(this)),
      FFrame(new TFrameConnectNew(TFrameConnectNew::fuCreate)),
      FTextProgress(new QLabel(QStringLiteral("Create Database MorvelData"))), FProgressBar(new QProgressBar),
      FTextResult(new QLabel), FTextProperties(new QPlainTextEdit),
      FButtonOk(new QPushButton(QStringLiteral("&Weiter"), this)),
      FButtonCancel(new QPushButton(QStringLiteral("&Abbruch"), this))
{
    setObjectName(QStringLiteral("Creation"));
    setWindowTitle(Caption);
    setToolTip(QStringLiteral("Dialog für Datenbank-Erstellung"));
    FButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    FButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    FButtonOk->setDefault(true);

    auto *parameter = new QWidget;
    parameter->setObjectName(QStringLiteral("PanelParameter"));
    auto *parameterLayout = new QVBoxLayout(parameter);
    parameterLayout->addWidget(
        new QLabel(QStringLiteral("Für welchen Provider soll eine Datenbank erstellt werden?")));
    parameterLayout->addWidget(FFrame, 1);
    auto *creation = new QWidget;
    creation->setObjectName(QStringLiteral("PanelCreation"));
    auto *creationLayout = new QVBoxLayout(creation);
    FTextProgress->setObjectName(QStringLiteral("TextProgress"));
    creationLayout->addWidget(FTextProgress);
    creationLayout->addWidget(FProgressBar);
    creationLayout->addStretch();
    auto *result = new QWidget;
    result->setObjectName(QStringLiteral("PanelResult"));
    auto *resultLayout = new QVBoxLayout(result);
    FTextResult->setObjectName(QStringLiteral("TextResult"));
    FTextResult->setWordWrap(true);
    FTextResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultLayout->addWidget(FTextResult);
    FTextProperties->setObjectName(QStringLiteral("TextProperties"));
    FTextProperties->setReadOnly(true);
    resultLayout->addWidget(FTextProperties, 1);
    // The pages are added in the order of TDialogMode, because SetMode uses the mode itself as the
    // page index.
    FPanels->addWidget(parameter);
    FPanels->addWidget(creation);
    FPanels->addWidget(result);

    auto *marks = new QVBoxLayout;
    // One text for each entry of FMarks, again in mode order: SetMode compares the label's index
    // with the mode.
    const char *markTexts[] = {"Datenbank Parameter", "Datenbank Erstellung", "Ergebnis"};
    for (std::size_t i = 0; i < FMarks.size(); ++i) {
        FMarks[i] = new QLabel(QString::fromUtf8(markTexts[i]), this);
        marks->addWidget(FMarks[i]);
    }
    marks->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FButtonCancel);
    buttons->addWidget(FButtonOk);
    auto *body = new QHBoxLayout;
    body->addLayout(marks);
    body->addWidget(FPanels, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(560, 400);

    connect(FButtonOk, &QPushButton::clicked, this, &TDialogCreateDatabase::OkClicked);
    connect(FButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The last report is kept, so that SetMode can restore the button when a failed creation leads
    // back to the parameters. In the other modes the report leaves the button alone. The handler
    // is set before InitControls so that a report made while the controls are filled is not lost.
    FFrame->SetOnValid([this](bool complete) {
        FFrameValid = complete;
        if (FMode == dmParameter)
            FButtonOk->setEnabled(complete);
    });
    FFrame->InitControls(GetDataBuild().UdlConnInfo());
    SetMode(dmParameter);
}

TDialogCreateDatabase::~TDialogCreateDatabase()
{
    // The handlers capture this and must not outlive the window. After a normal hide this does
    // nothing.
    Unsubscribe();
}

void TDialogCreateDatabase::SetMode(TDialogMode mode)
{
    FMode = mode;
    FPanels->setCurrentIndex(mode);
    FButtonOk->setText(mode == dmResult ? QStringLiteral("Fertig") : QStringLiteral("Weiter"));
    // On the result page Ok is enabled, on the parameter page only with a valid frame, and during
    // the creation not at all.
    FButtonOk->setEnabled(mode == dmResult || (mode == dmParameter && FFrameValid));
    FButtonCancel->setEnabled(mode == dmParameter);
    FButtonCancel->setVisible(mode != dmResult);
    for (std::size_t i = 0; i < FMarks.size(); ++i) {
        QFont font = FMarks[i]->font();
        font.setBold(int(i) == mode);
        FMarks[i]->setFont(font);
    }
}

// One button with two jobs: on the parameter page it starts the creation, on the result page it
// switches to the new database.
void TDialogCreateDatabase::OkClicked()
{
    if (FMode == dmParameter) {
        FInfo = FFrame->BuildConnect();
        TMessageDialog::CloseForm(QStringLiteral("Series.Data"));
        TMessageDialog::CloseForm(QStringLiteral("Series.Define"));
        try {
            // The handlers in Subscribe may change the mode while this call runs. EAbort leads
            // back to the parameters silently, other exceptions are shown first.
            TDataMain::CreateDataBase(FInfo);
        } catch (const EAbort &) {
            SetMode(dmParameter);
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
            SetMode(dmParameter);
        }
        // SetMode disables Cancel during the creation. If the call ends with the creation page
        // still showing, Cancel is the way out, since Ok is disabled there.
        FButtonCancel->setEnabled(true);
        return;
    }
    if (FMode != dmResult)
        return;
    TDataBuild &build = GetDataBuild();
    // When opening fails or is aborted, the dialog stays on the result page and Ok can be clicked
    // again.
    try {
        if (HasDebugFlag(debugKeineDBerstellung)) {
            build.Open();
        } else {
            // The creation left its record, with the file of a file database, as the connection's own.
            build.Close();
            build.Open(true, true);
        }
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
        return;
    }
    accept();
}

void TDialogCreateDatabase::showEvent(QShowEvent *event)
{
    FFrame->ShowFrame();
    // FMode still holds the step the window was left in. After a finished creation the frame is
    // filled from the current connection; otherwise the earlier entries stay. This has to come
    // before SetMode resets the mode.
    if (FMode == dmResult)
        FFrame->InitControls(GetDataBuild().UdlConnInfo());
    setWindowTitle(Caption);
    SetMode(dmParameter);
    Subscribe();
    QDialog::showEvent(event);
}

void TDialogCreateDatabase::closeEvent(QCloseEvent *event)
{
    // Kept for the next use.
    SetCloseAction(this, caHide);
    QDialog::closeEvent(event);
}

void TDialogCreateDatabase::hideEvent(QHideEvent *event)
{
    // Handlers left registered would let later messages change the hidden window.
    Unsubscribe();
    FFrame->HideFrame();
    QDialog::hideEvent(event);
}

void TDialogCreateDatabase::Subscribe()
{
    // A second registration would overwrite the stored ids, and the first handlers could no longer
    // be removed.
    if (FSubscribed)
        return;
    FSubscribed = true;
    // The order of the four entries counts: Unsubscribe takes each id by its position.
    FSubscriptions = {
        TMsgCreationStart::Subscribe([this](QObject *, TMsgCreationStart &message) {
            // The message carries the number of steps, which becomes the end of the bar.
            FProgressBar->setRange(0, message.Value);
            FProgressBar->setValue(0);
            SetMode(dmCreate);
        }),
        TMsgCreationStep::Subscribe([this](QObject *, TMsgCreationStep &message) {
            FProgressBar->setValue(FProgressBar->value() + 1);
            // Keeps the division below from failing when the start announced 0 steps. With 40
            // steps the tenth gives 10 * 100 / 40, so the title ends in "(25 %)".
            const int maximum = std::max(1, FProgressBar->maximum());
            setWindowTitle(Caption + QStringLiteral(" (%1 %)").arg(FProgressBar->value() * 100 / maximum));
            // A step text may have several lines; the label takes just the first.
            FTextProgress->setText(message.Value.section(u'\n', 0, 0));
            // Lets the window repaint while the creation keeps the main thread busy. Ok is
            // disabled in dmCreate, so a click handled here cannot start a second creation.
            QCoreApplication::processEvents();
        }),
        TMsgCreationStop::Subscribe([this](QObject *, TMsgCreationStop &message) {
            // A stop that follows an error finds the mode back at dmParameter and must not show a
            // success.
            if (FMode != dmCreate)
                return;
            setWindowTitle(Caption);
            // Taken from the connection's record instead of FInfo, because the file may have been
            // made in another folder than the one asked for.
            FTextResult->setText(ResultText(GetDataBuild().ConnectInfo()));
            FTextProperties->setPlainText(message.Value.join(u'\n'));
            SetMode(dmResult);
        }),
        TMsgCreationError::Subscribe([this](QObject *, TMsgCreationError &message) {
            TMessageDialog::Error(message.Value);
            SetMode(dmParameter);
        }),
    };
}

void TDialogCreateDatabase::Unsubscribe()
{
    if (!FSubscribed)
        return;
    FSubscribed = false;
    // The positions match the list in Subscribe; a message added there needs its line here and a
    // larger array.
    TMsgCreationStart::Unsubscribe(FSubscriptions[0]);
    TMsgCreationStep::Unsubscribe(FSubscriptions[1]);
    TMsgCreationStop::Unsubscribe(FSubscriptions[2]);
    TMsgCreationError::Unsubscribe(FSubscriptions[3]);
}
