#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The start window shown while the program comes up: the start picture, the program's title as caption
// and its version. It ends (accepted) three seconds after its picture was first drawn, on any key or on
// a click on the picture, and frees itself when closed. Registered as "Logo"; main thread only.
class TFormStart : public QDialog
{
    Q_OBJECT

public:
    explicit TFormStart(QWidget *parent = nullptr);

    QLabel *Version() const { return FVersion; }
    QTimer *Timer() const { return FTimer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Centred on the screen, not over its owner.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *FImage;
    QLabel *FVersion;
    QTimer *FTimer;
};
