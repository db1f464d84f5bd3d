#pragma once

#include <QObject>

class QFocusEvent;
class QWidget;

// Turns a widget's mouse presses and releases into clicks: the left button pressed over the widget and
// released over it again. For widgets that report clicks but are no buttons. Owned by the widget.
class TClickWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TClickWatcher(QWidget *widget);

signals:
    void Clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FPressed = false;
};

// Tells a control made of parts that one of its parts took the focus: the control hears the same focus
// event, as a control of one piece would, so that whoever watches the control's focus sees it.
void ForwardFocusIn(QWidget &control, const QFocusEvent &event);
