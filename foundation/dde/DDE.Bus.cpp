#include "foundation/dde/DDE.Bus.h"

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
    // Split by hand, without a pattern object kept in a static: an item that goes at the process's end
    // (one held in a static object) still announces its link's next change through here, after such a
    // static made at its first use would already be gone.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

QString DdeText(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}
