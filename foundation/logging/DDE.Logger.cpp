/*
 * Turns DDE events into log items. Apart from exceptions, which reach the handler as they are,
 * each operation of the server logger passes its arguments to Log, which builds the matching item
 * and hands it over only while the current handler is enabled. An item's constructor picks a
 * format and the arguments that fill it, and the base class passes both on as a text of level 0.
 */
#include "foundation/logging/DDE.Logger.h"

#include <QDBusMessage>

namespace DdeLog {

namespace {
// Thirteen blanks: message and query lines start where a transfer's type mark starts.
const QString Indent(13, QLatin1Char(' '));
// The longest item name an acknowledgement line shows.
constexpr int AtomNameLimit = 64;

template <class TItem, class... TArgs>
void Log(TArgs &&...args)
{
    // The handler is fetched once, so the one that is tested is also the one that gets the item.
    const auto handler = TLogVar::Handler();
    if (handler && handler->Enabled())
        handler->AddItem(std::make_unique<TItem>(std::forward<TArgs>(args)...));
}
} // namespace

// Types not listed here, such as ltPoke and ltQuery, are not renamed.
void RenameTypeStrings(TLogConfig &config)
{
    config.Rename(ltMacro, QStringLiteral("==>"));
    config.Rename(ltReceive, QStringLiteral("-->"));
    config.Rename(ltAdvise, QStringLiteral("<advice>"));
    config.Rename(ltTransmit, QStringLiteral("<--"));
    config.Rename(ltEcho, QStringLiteral("<··"));
    config.Rename(ltRequest, QStringLiteral("<<<"));
    config.Rename(ltInMsg, QStringLiteral("++>"));
    config.Rename(ltOutMsg, QStringLiteral("<++"));
}

TDdeLogItem::TDdeLogItem(TLogType type, const QString &format, TLogArgs args)
    : TLogTextFmt(LogKind(type), format, std::move(args), 0)
{}

TConnectItem::TConnectItem(TLogType type, const QString &appName, const QString &topic)
    : TDdeLogItem(type, QStringLiteral(" === $Name$ %s [%s] ==="), {appName, topic})
{}

// Format and arguments are chosen by the same test and must change together: ltAdvise has one
// placeholder, the other types have two. Data comes before name here, the reverse of LogTransfer;
// both are strings, so a swap would compile unnoticed.
TTransferItem::TTransferItem(TLogType type, const QString &data, const QString &name)
    : TDdeLogItem(type, type == ltAdvise ? QStringLiteral("%-12s $Name$") : QStringLiteral("%-12s $Name$%s"),
                  type == ltAdvise ? TLogArgs{name} : TLogArgs{name, Dump(data)})
{}

// Each code is taken before its character may be replaced, so "a", tab, "b" gives " 61 09 62 =
// 'a.b'". Two digits are the minimum: a character above FF takes more, such as 20AC.
QString TTransferItem::Dump(const QString &data)
{
    QString codes;
    QString shown = data;
    for (QChar &c : shown) {
        codes += QStringLiteral(" %1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        if (c.unicode() < 32)
            c = QLatin1Char('.');
    }
    return codes + QStringLiteral(" = '") + shown + QLatin1Char('\'');
}

TQueryItem::TQueryItem(TLogType type, const TConvInfo &info)
    : TDdeLogItem(type, QStringLiteral("%s %d, %d, %d, %x"),
                  {Indent, info.Status, info.ConvState, info.LastError, info.Conversation})
{}

// A reply names no member, for example; its type is 2, so it shows as 00000002.
QString TMessageItem::MessageName(const QDBusMessage &message)
{
    if (!message.member().isEmpty())
        return message.member();
    return QStringLiteral("%1").arg(uint(message.type()), 8, 16, QLatin1Char('0')).toUpper();
}

namespace {
// Must branch as MessageArgs does: the four, three or two placeholders here are filled by the
// arguments collected there.
QString MessageFormat(const QDBusMessage &message)
{
    if (message.member() == QLatin1String("AdviseStart"))
        return QStringLiteral("%s %s Def=%d Ack=%d");
    if (message.member() == QLatin1String("Ack"))
        return QStringLiteral("%s %s Item=%s");
    return QStringLiteral("%s %s");
}

TLogArgs MessageArgs(TLogType type, const QDBusMessage &message)
{
    const QString head = Indent + TLogNames<TLogType>::AsString(type);
    TLogArgs args{head, TMessageItem::MessageName(message)};
    const QVariantList arguments = message.arguments();
    if (message.member() == QLatin1String("AdviseStart")) {
        // A missing third argument reads as 0, so a short message shows Def=0 Ack=0. Flags of 4
        // give Def=1 Ack=0, flags of 12 set both.
        const uint flags = arguments.value(2).toUInt();
        args.emplace_back(int((flags & AdviseNoData) != 0));
        args.emplace_back(int((flags & AdviseAckReq) != 0));
    } else if (message.member() == QLatin1String("Ack")) {
        args.emplace_back(arguments.value(0).toString().left(AtomNameLimit));
    }
    return args;
}
} // namespace

TMessageItem::TMessageItem(TLogType type, const QDBusMessage &message)
    : TDdeLogItem(type, MessageFormat(message), MessageArgs(type, message))
{}

TMessageItemOut::TMessageItemOut(TLogType type, const QDBusMessage &message)
    : TDdeLogItem(type, QStringLiteral("%s %s"),
                  {Indent + TLogNames<TLogType>::AsString(type), TMessageItem::MessageName(message)})
{}

void TServerLogger::LogConnect(TLogType type, const QString &appName, const QString &topic)
{
    Log<TConnectItem>(type, appName, topic);
}

void TServerLogger::LogTransfer(TLogType type, const QString &name, const QString &data)
{
    Log<TTransferItem>(type, data, name);
}

// The topic takes the place of the item name. The lines "a" and "b" become one item whose dump
// reads " 61 0D 0A 62 = 'a..b'", so the macro stays on one log line.
void TServerLogger::LogMacro(const QString &topic, const QStringList &lines)
{
    Log<TTransferItem>(ltMacro, lines.join(QStringLiteral("\r\n")), topic);
}

void TServerLogger::LogQuery(const TConvInfo &info)
{
    Log<TQueryItem>(ltQuery, info);
}

void TServerLogger::LogMessage(const QDBusMessage &message)
{
    Log<TMessageItem>(ltInMsg, message);
}

void TServerLogger::LogMessageOut(const QDBusMessage &message)
{
    Log<TMessageItemOut>(ltOutMsg, message);
}

void TServerLogger::LogException(const std::exception &error)
{
    const auto handler = TLogVar::Handler();
    if (handler && handler->Enabled())
        handler->AddException(error);
}

} // namespace DdeLog
