#include "program/tests/VirtualDisplay.h"

#include "testsupport/WaitFor.h"

TVirtualDisplay::TVirtualDisplay()
{
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (WaitFor([&] { return m_server.canReadLine(); }, 20000))
        m_name = QLatin1Char(':') + QString::fromUtf8(m_server.readLine()).trimmed();
}

TVirtualDisplay::~TVirtualDisplay()
{
    Stop();
}

QStringList TVirtualDisplay::Windows() const
{
    QProcess windows;
    windows.start(QStringLiteral("xwininfo"),
                  {QStringLiteral("-display"), m_name, QStringLiteral("-root"), QStringLiteral("-tree")});
    windows.waitForFinished(10000);
    return QString::fromUtf8(windows.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void TVirtualDisplay::Stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000))
        m_server.kill();
    m_server.waitForFinished(10000);
}
