#pragma once

#include <QLabel>

// The review's panel in a series window's status bar. It asks for the width its window gives it and for
// more where its text needs more; it takes that more only where the status bar has room, so that it never
// paints over the panel beside it. A text wider than the panel is cut with an ellipsis inside it, and the
// panel's tip shows it whole. text() stays the whole text. Main thread only.
class TStatusPanel : public QLabel
{
    Q_OBJECT

public:
    explicit TStatusPanel(QWidget *parent);

    // The width the panel takes at least where the status bar has it.
    void SetWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the text is wider than the panel's inside.
    bool Cut() const;

    int FWidth = 0;
};
