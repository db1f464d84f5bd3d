#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the signal Requested on the main thread, so that the program ends in
// order (the history and the window looks are kept) when the session or a supervisor ends it, also
// while a modal window is open: the handler only writes to a socket that the event loops watch. One
// object at a time; it restores the default handling when it goes.
class TTerminationSignal : public QObject
{
    Q_OBJECT

public:
    explicit TTerminationSignal(QObject *parent = nullptr);
    ~TTerminationSignal() override;

signals:
    void Requested();

private:
    static void Handler(int signal);
    void Read();

    QSocketNotifier *FNotifier = nullptr;
};
