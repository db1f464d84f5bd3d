#pragma once

#include "boxwindows/Sensor.Form.h"
#include "boxwindows/Upload.Model.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TBoxWindows;
class TMeasUpload;

// The base of the upload windows "Messdaten laden": the progress of the measurement being read, its
// name in status panel 1, and the question before a filed measurement overwrites a file.
class TFormUpload : public TFormSensor
{
    Q_OBJECT

public:
    TUploadModel &UploadModel() const { return static_cast<TUploadModel &>(Model()); }
    QProgressBar *ProgressBarSingle() const { return FProgressBarSingle; }
    QString PanelHint(int index) const override;

    // Asks before a file is overwritten: Yes, Cancel (kept) or Yes to all.
    static bool AskOverwrite(const QString &fileName, bool &overwriteAll);

protected:
    TFormUpload(QWidget *owner, TBoxWindows &windows);
    void Init() override;
    void ProgressBegin(int volume) override;
    void ProgressEnd() override;
    void Progress(int position) override;

    // The main window's measurement, shared without ownership: the program keeps it.
    std::shared_ptr<TMeasUpload> ProgramMeas() const;

    TBoxWindows &FWindows;
    // The filing object, set by CreateModel of the derived window.
    std::shared_ptr<TMeasUpload> FSaveMeas;

private:
    QProgressBar *FProgressBarSingle;
};

// "Upload.One": reads the measurement just finished in the measuring window, without user action, and
// closes itself when done or when there is no folder to file into. The start command is the travel
// offset in the user's number format.
class TFormUploadOne : public TFormUpload
{
    Q_OBJECT

public:
    TFormUploadOne(QWidget *owner, TBoxWindows &windows);

protected:
    std::shared_ptr<TSensorModel> CreateModel() override;
    bool event(QEvent *event) override;

private:
    void CheckStart();

    QTimer *FIdle;
    bool FStarted = false;
};

// "Upload": reads every stored measurement on request, with their number, the data volume and an
// estimated time; the uploads go into the main window's measurement or into one of the window's own.
class TFormUploadAll : public TFormUpload
{
    Q_OBJECT

public:
    TFormUploadAll(QWidget *owner, TBoxWindows &windows);

    TUploadAllModel &AllModel() const { return static_cast<TUploadAllModel &>(Model()); }
    QPushButton *ButtonStartStop() const { return FButtonStartStop; }
    QString Umfang() const;
    QString KByte() const;
    QString Zeit() const;

protected:
    std::shared_ptr<TSensorModel> CreateModel() override;
    void Init() override;
    void SetSensor(ISensor &sender) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void ProgressBegin(int volume) override;
    void Progress(int position) override;

private:
    void StartStop();

    QLabel *FPanelDirectory;
    QPushButton *FButtonDirectory;
    QPushButton *FButtonStartStop;
    QLabel *FPanelUmfang;
    QLabel *FPanelKByte;
    QLabel *FPanelZeit;
    QProgressBar *FProgressBar;
};
