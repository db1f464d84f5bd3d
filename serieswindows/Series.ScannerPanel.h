#pragma once

#include <QIcon>
#include <QLabel>

// The scanner's panel in the database series' status bar: the scanner picture (node image 23) at its
// left and the text 18 pixels right of it, in the panel's window-text colour, which the window makes red
// for a scanner error. Main thread only.
class TScannerPanel : public QLabel
{
    Q_OBJECT

public:
    explicit TScannerPanel(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the text starts, from the panel's left.
    static constexpr int TextOffset = 18;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon FImage;
};
