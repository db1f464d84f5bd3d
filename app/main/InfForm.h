#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box "Info": the product's and the maker's logos, the version, the language id of the texts
// in use, a short description, and buttons for the plug-in list and the program's history page.
// Registered as "Info"; main thread only.
class TFormInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TFormInfo(QWidget *parent = nullptr);

    QLabel *Version() const { return FVersion; }
    QLabel *Lcid() const { return FLcid; }
    QPushButton *ButtonPlugIns() const { return FButtonPlugIns; }
    QPushButton *ButtonHistory() const { return FButtonHistory; }

    void ButtonPlugInsClick();
    // The program's history page, "History Morvellant.html" in the program's folder; the button that
    // starts it is shown only where the page is.
    static QString HistoryPage();
    void ButtonHistoryClick();

private:
    QLabel *FVersion;
    QLabel *FLcid;
    QPushButton *FButtonPlugIns;
    QPushButton *FButtonHistory;
};
