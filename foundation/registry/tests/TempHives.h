#pragma once

#include <QTemporaryDir>

// Points the user and the machine hive into folders of their own for the life of the object, so that
// every test starts from empty hives. Restores the previous folders afterwards.
class TempHives
{
public:
    TempHives();
    ~TempHives();
    TempHives(const TempHives &) = delete;
    TempHives &operator=(const TempHives &) = delete;

    QString UserFolder() const;
    QString MachineFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldUser;
    QByteArray m_oldMachine;
};
