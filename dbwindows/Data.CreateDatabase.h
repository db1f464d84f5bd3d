#pragma once

#include "dbaccess/Db.ConnectNames.h"

#include <QDialog>

#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TFrameConnectNew;

// "Creation": makes a new result database in three steps (parameters, creation with its progress, result)
// and then switches the program to it. The creation reports its steps over the dialog bus while the window
// is shown. Modal; hidden, not freed, when closed.
class TDialogCreateDatabase : public QDialog
{
    Q_OBJECT

public:
    enum TDialogMode
    {
        dmParameter,
        dmCreate,
        dmResult
    };

    explicit TDialogCreateDatabase(QWidget *parent = nullptr);
    ~TDialogCreateDatabase() override;

    TDialogMode Mode() const { return FMode; }
    TFrameConnectNew *Frame() const { return FFrame; }
    QPushButton *ButtonOk() const { return FButtonOk; }
    QPushButton *ButtonCancel() const { return FButtonCancel; }
    QProgressBar *ProgressBar() const { return FProgressBar; }
    QLabel *TextProgress() const { return FTextProgress; }
    QLabel *TextResult() const { return FTextResult; }
    QPlainTextEdit *TextProperties() const { return FTextProperties; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SetMode(TDialogMode mode);
    void OkClicked();
    void Subscribe();
    void Unsubscribe();

    TDialogMode FMode = dmParameter;
    TConnectInfo FInfo;
    QStackedWidget *FPanels;
    TFrameConnectNew *FFrame;
    QLabel *FTextProgress;
    QProgressBar *FProgressBar;
    QLabel *FTextResult;
    QPlainTextEdit *FTextProperties;
    std::array<QLabel *, 3> FMarks{};
    QPushButton *FButtonOk;
    QPushButton *FButtonCancel;
    bool FFrameValid = false;
    std::array<int, 4> FSubscriptions{};
    bool FSubscribed = false;
};
