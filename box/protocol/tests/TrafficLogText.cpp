/*
 * Writes the traffic log to a text file in a temporary folder and reads it back for the tests.
 * Open builds a handler and installs it in TLogger; Lines reads the whole file anew on each call,
 * and the two waiting methods poll it until the expected text has arrived or ten seconds have
 * passed.
 */
#include "box/protocol/tests/TrafficLogText.h"

#include "box/protocol/Sensor.Logger.h"
#include "foundation/logging/Logging.Builders.h"
#include "foundation/logging/Logging.Files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {
struct TTextProperties : ILogProperties
{
    TBuilderProps GetBuilderProps() const override { return {{loType, loTypeAll}, 2, 0}; }
    TManagerType GetAgentProps(TAgentProps &) const override { return mtSections; }
    TViewProps GetViewProps() const override { return {}; }
};
} // namespace

TTrafficLogText::TTrafficLogText()
{
    Open(QStringLiteral("Sensor.txt"));
}

void TTrafficLogText::Open(const QString &name)
{
    m_path = m_folder.filePath(name);
    m_handler = std::make_shared<TLogHandlerSensor>(
        std::make_unique<TLogBuildText>(std::make_unique<TLogTextFileAdapter>(m_path, true)));
    // The properties must be in place before ConfigBuilder, and the dump formats are added before
    // the log opens.
    m_handler->SetProperties(std::make_shared<TTextProperties>());
    m_handler->ConfigBuilder();
    m_handler->Family().AddDumpFormats(
        {{QStringLiteral("["), QStringLiteral(" "), QStringLiteral("]"), dumpHex},
         {QStringLiteral("["), QStringLiteral(" "), QStringLiteral("]"), dumpSmall}});
    m_handler->Open();
    TLogger::SetHandler(m_handler);
}

TTrafficLogText::~TTrafficLogText()
{
    // Taken out of the facade first, so that no new line reaches the handler. The temporary folder
    // goes after this body, with the members.
    TLogger::SetHandler(nullptr);
    m_handler.reset();
}

QStringList TTrafficLogText::Lines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skips three bytes, the length of a UTF-8 byte order mark, before decoding.
    QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
    // The final line break leaves one empty element: "a\r\nb\r\n" splits into "a", "b" and "".
    // Just one is removed, so an empty line written on purpose survives, as LinesAfterClose needs.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(1);
}

QString TTrafficLogText::WaitForLine(const QString &pattern) const
{
    const QRegularExpression expression(pattern);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        for (const QString &line : Lines())
            if (expression.match(line).hasMatch())
                return line;
        QThread::msleep(5);
    }
    ADD_FAILURE() << "no line matches " << pattern.toStdString() << "\n" << Lines().join('\n').toStdString();
    return QString();
}

QStringList TTrafficLogText::LinesAfterClose(const QString &name) const
{
    const QStringList end{QStringLiteral("End ") + name, QString()};
    QElapsedTimer timer;
    timer.start();
    QStringList lines = Lines();
    // Both closing lines must be there, because a read may catch the file half written. After the
    // time limit the lines are returned as they are, without a test failure.
    while (lines.mid(lines.size() - 2) != end && timer.elapsed() < 10000) {
        QThread::msleep(5);
        lines = Lines();
    }
    return lines;
}
