#pragma once

#include <QString>

// A pseudo-terminal pair: the slave path is what the program opens as its serial port, the master
// is the other end of the line.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    const QString &SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    // Closing the master is what pulling a USB port looks like to the program.
    void CloseMaster();
    void WriteMaster(const QByteArray &bytes);
    // Reads from the master until count bytes came or the time-out passed.
    QByteArray ReadMaster(int count, int timeoutMs);

private:
    int m_master = -1;
    int m_keepSlave = -1;
    QString m_slavePath;
};
