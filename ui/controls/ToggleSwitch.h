#pragma once

#include <QAbstractButton>

// A switch that is either on or off: a track with a knob that sits right when on, and beside it the
// caption of the current state ("Ein", "Aus"). A click or the space key turns it over.
class TToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    enum TState
    {
        tssOff,
        tssOn
    };

    explicit TToggleSwitch(QWidget *parent = nullptr);

    TState State() const { return isChecked() ? tssOn : tssOff; }
    void SetState(TState state) { setChecked(state == tssOn); }
    // The texts shown for off and on; empty texts show only the track.
    void SetStateCaptions(const QString &off, const QString &on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The whole widget is the button, not only the track.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QRect TrackRect() const;

    QString FCaptionOff;
    QString FCaptionOn;
};
