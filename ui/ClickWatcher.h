#pragma once

#include <QObject>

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
