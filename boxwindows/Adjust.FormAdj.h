#pragma once

#include "boxwindows/Adjust.Form.h"

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

// The adjustment window ("Justierung"): the technician loads the sensor with the reference force at up to
// five support points, takes raw value, reference force and dial-gauge travel at each point, and writes
// the support points and the stiffness into the box under test, which measures raw values meanwhile.
// With the production-database plug-in connected, a valid series is exported into that database.
// Made by New<TFormAdjust>. Main thread only.
class TFormAdjust : public TFormCalAdj
{
    Q_OBJECT

public:
    TFormAdjust(QWidget *owner, TBoxWindows &windows);

    // A control by its name ("EditRaw1", "EditStiffness", "Enter3", "ButtonSet", ...); raises when there
    // is none.
    QWidget &Control(const QString &name) const;
    QLineEdit &Edit(const QString &name) const;
    QAction &ActionGet() const { return *FActionGet; }
    QAction &ActionSet() const { return *FActionSet; }
    QAction &ActionExport() const { return *FActionExport; }
    // Whether the edit shows its text in red (a value that does not rise enough).
    static bool IsRed(const QLineEdit &edit);

    // Takes the current values as point n (1 to 5).
    void TakePoint(int n);
    void ReadFromBox();
    void WriteToBox();
    // The box's identities and the window's non-empty edits (section "Sensor", named without "Edit") as
    // an ini text.
    QString ExportText() const;
    // Hands the export text to the production-database plug-in as an adjustment.
    void ExportToDatabase();
    bool IsSeriesValid() override;

protected:
    void Init() override;
    void StabilChanged(bool stabil, bool wasStabil) override;
    void ValidChanged(bool valid, bool wasValid) override;
    void EnableActions(bool online, bool canSend) override;
    void NewSeries() override;
    void ApplyRichtlinie(TRichtlinie value) override;
    void SetSensor(ISensor &sender) override;

private:
    void BuildPoints();
    void BuildDisplays();
    void BuildButtons();
    // The number in an edit; none for an empty edit or text that is no number.
    static std::optional<double> Number(const QLineEdit &edit);
    // The number in an edit within lo..hi; raises a German error naming the field otherwise.
    double Checked(const QString &name, double lo, double hi) const;
    void StiffnessFromTravel();
    void ShowCalib(const TCalib &calib);

    std::array<QPushButton *, 5> FEnter{};
    QLabel *FLabelSteif = nullptr;
    QAction *FActionGet = nullptr;
    QAction *FActionSet = nullptr;
    QAction *FActionExport = nullptr;
    QPushButton *FButtonSet = nullptr;
    bool FHold = false;
    int FPosition = 0;
};
