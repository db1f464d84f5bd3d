/*
 * Keeps one state for the whole library: the log file name, the feature digits and a flat map of
 * values that Open fills, Read queries and Close empties. Configure has to come first, because it
 * resets all of this and because Log drops its lines until a log file is named. Open and Import
 * share the line parser Entries, but Import turns the pairs straight into XML and leaves the map
 * alone.
 */
#include "templateproc/core/tests/TestPluginFormat.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>

namespace ZptFormat {
namespace {

struct TState
{
    QString LogFile;
    QString Features = QStringLiteral("123");
    QMap<QString, QString> Values;
};

TState &State()
{
    static TState state;
    return state;
}

// The extension is compared with case. Pairs keep file order and duplicates; lines without "=" or
// with an empty key are skipped.
bool Entries(const QString &fileName, const char *extension, QList<QPair<QString, QString>> &entries)
{
    if (!fileName.endsWith(QLatin1String(extension)))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Only the first "=" separates, so "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype equal = line.indexOf(QLatin1Char('='));
        if (equal > 0)
            entries.append({line.left(equal), line.mid(equal + 1)});
    }
    return true;
}

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

void Configure(const QString &config)
{
    // Starting afresh also drops opened values and brings the features back to "123".
    State() = TState();
    for (const QString &pair : config.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (pair.startsWith(QLatin1String("log=")))
            State().LogFile = pair.mid(4);
        else if (pair.startsWith(QLatin1String("features=")))
            State().Features = pair.mid(9);
    }
    // Logged last, since the log file is known only after parsing.
    Log(QStringLiteral("Config ") + config);
}

bool Supports(int feature)
{
    return State().Features.contains(QString::number(feature));
}

void Log(const QString &line)
{
    if (State().LogFile.isEmpty())
        return;
    QFile file(State().LogFile);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

bool Open(const QString &name, const QString &fileName)
{
    QList<QPair<QString, QString>> entries;
    if (!Entries(fileName, ".zpt", entries))
        return false;
    // Opening a file as "n" with the line "k=1" stores "n.k", so several open files share the map.
    // A repeated key keeps its last value.
    for (const auto &[key, value] : entries)
        State().Values.insert(name + QLatin1Char('.') + key, value);
    return true;
}

bool Read(const QString &expr, QString &value)
{
    const auto found = State().Values.constFind(expr);
    if (found == State().Values.cend())
        return false;
    value = *found;
    return true;
}

bool Import(const QString &name, const QString &fileName, QString &xml)
{
    QList<QPair<QString, QString>> entries;
    if (!Entries(fileName, ".zpi", entries))
        return false;
    xml = QStringLiteral("<zpt name=\"%1\">").arg(Escaped(name));
    for (const auto &[key, value] : entries)
        xml += QStringLiteral("<entry key=\"%1\">%2</entry>").arg(Escaped(key), Escaped(value));
    xml += QLatin1String("</zpt>");
    return true;
}

bool CanExport(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".zpt"));
}

bool Export(const QString &value, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Newlines become spaces so that the value stays on one line, which Entries can read back
    // under the key "result".
    file.write("result=" + value.toUtf8().replace('\n', ' ') + '\n');
    return true;
}

void Close()
{
    // Log file and features stay, so later calls are still logged.
    State().Values.clear();
}

} // namespace ZptFormat
