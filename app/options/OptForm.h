#pragma once

#include "ui/controls/OCForm.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class IPlugInSwitches;
class TOptions;
struct TExportOptions;

// The working copy of the result-export options while the options dialog is open: filled from the
// options when the dialog loads, edited by it and by the export-format dialog, copied back on OK.
TExportOptions &ExportWorkingCopy();

// The options dialog: display, printing, the tester's details and logo, the result export, the text
// export, the measuring box, automation, calibration and the plug-ins, each on its page. Registered as
// "Options"; the values come fresh from the program's options at each opening, and OK stores and saves
// them and switches the plug-ins as their lines are checked. Main thread only.
class TFormOptions : public TFormOC
{
    Q_OBJECT

public:
    // options: the program's options, which outlive the dialog; plugIns: the program's plug-ins, none
    // without a host (the plug-in page then stays empty).
    explicit TFormOptions(TOptions &options, IPlugInSwitches *plugIns = nullptr, QWidget *parent = nullptr);

    void LoadOptions();
    void StoreOptions();
    // Loads, shows the calibration page and runs.
    int exec() override;

    void ExportClick();
    void RadioButtonFormatClick();
    void RadioGroupPathClick();
    void CheckBoxMoveClick();
    void CheckBoxChangeRuleClick();
    void ButtonCalFileClick();
    void ButtonDialogExportClick();
    void ButtonLoadLogoClick();
    void ButtonClearLogoClick();
    void ButtonValidColorClick();
    // Loads the logo picture from the logo path; a picture that cannot be read empties the path and
    // raises EMorvellant.
    void LoadLogo();

    QTabWidget *PageControl() const { return FPageControl; }
    QString EditLogo() const { return FEditLogo; }
    template <class T>
    T *Control(const char *name) const
    {
        return findChild<T *>(QString::fromLatin1(name));
    }

public slots:
    // Closing with OK while the automatic export's fixed path is empty asks first; OK then stores and
    // saves the options.
    void done(int result) override;

protected:
    // Shows the button panel in the dialog colour.
    void showEvent(QShowEvent *event) override;

private:
    bool ExportPathMissing() const;
    void FillPortLists();
    QWidget *DisplayPage();
    QWidget *PrintPage();
    QWidget *UserPage();
    QWidget *ResultExportPage();
    QWidget *TextExportPage();
    QWidget *SensorPage();
    QWidget *AutomationPage();
    QWidget *CalibrationPage();
    QWidget *PlugInPage();

    TOptions &FOptions;
    IPlugInSwitches *FPlugIns;
    TExportOptions &FWork;
    QString FEditLogo;
    bool FLogoVisible = false;
    QTabWidget *FPageControl;
};
