#include "foundation/dde/DDE.Bus.h"

#include <QRegularExpression>

namespace {
bool KeptInPath(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}
} // namespace

QString DdeBusName(const QString &service)
{
    QString name = service;
    for (QChar &c : name)
        if (!KeptInPath(c) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return QStringLiteral("com.quarnetix.") + name;
}

QString DdeTopicPath(const QString &topic)
{
    QString path(QLatin1Char('/'));
    for (const QChar c : topic)
        path += KeptInPath(c) ? QString(c) : QStringLiteral("_%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return path;
}

QString DdeTopicOfPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2)
        return {};
    QString topic;
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (KeptInPath(path[i])) {
            topic += path[i];
            continue;
        }
        bool ok = false;
        const uint code = path[i] == QLatin1Char('_') ? path.mid(i + 1, 4).toUInt(&ok, 16) : 0;
        if (!ok || i + 4 >= path.size())
            return {};
        topic += QChar(char16_t(code));
        i += 4;
    }
    return topic;
}

QStringList DdeLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

QString DdeText(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}
