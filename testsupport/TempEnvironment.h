#pragma once

#include <QTemporaryDir>

// Points HOME and the XDG folders into a temporary folder that lives as long as this object, so that
// no test reads or writes the developer's own configuration or data.
class TempEnvironment
{
public:
    TempEnvironment();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
