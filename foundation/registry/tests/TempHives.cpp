/*
 * Redirects both hive folders through environment variables into subfolders of one temporary
 * directory. The destructor body restores the variables before m_dir, destroyed after it, removes
 * that directory.
 */
#include "foundation/registry/tests/TempHives.h"

#include <QDir>

TempHives::TempHives() : m_oldUser(qgetenv("MORV_HKCU_DIR")), m_oldMachine(qgetenv("MORV_HKLM_DIR"))
{
    qputenv("MORV_HKCU_DIR", QFile::encodeName(UserFolder()));
    qputenv("MORV_HKLM_DIR", QFile::encodeName(MachineFolder()));
}

TempHives::~TempHives()
{
    qputenv("MORV_HKCU_DIR", m_oldUser);
    qputenv("MORV_HKLM_DIR", m_oldMachine);
}

QString TempHives::UserFolder() const
{
    return m_dir.filePath(QStringLiteral("user"));
}

QString TempHives::MachineFolder() const
{
    return m_dir.filePath(QStringLiteral("machine"));
}
