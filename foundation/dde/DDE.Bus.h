#pragma once

#include <QString>
#include <QStringList>

// How the DDE layer meets the D-Bus session bus. A service ("Morvellant", "Morvellant-2") is the bus name
// "com.quarnetix." + the service (DdeBusName); a topic is the object path "/" + the topic (DdeTopicPath);
// all methods and the notice signal carry the interface "com.quarnetix.Dde":
//   on a topic's path
//     Connect() -> topic                    opens the caller's conversation with the topic and answers
//                                           the topic's own name (topics match without regard to case);
//     Disconnect()                          ends it (so does the caller leaving the bus);
//     Execute(macro)                        hands a macro to the topic's handler;
//     Request(item, format) -> text         the whole text of an item, lines joined by CR LF;
//     Poke(item, format, text)              stores the text in the item;
//     AdviseStart(item, format, flags)      starts an advise link (flags: DdeLog::AdviseNoData,
//                                           DdeLog::AdviseAckReq);
//     AdviseStop(item)                      ends it;
//     Ack(item)                             acknowledges the item's last notice;
//     signal Advise(item, text)             the notice of a change, sent to the linked client only;
//   on "/"
//     WildConnect(topic) -> a(ss)           the (service, topic) pair when the topic is served, else none.
// A conversation calls nothing but these: a call without Connect opens the conversation on the way.
// Requests and pokes serve the format DdeCfText only; texts are Unicode.
//   gdbus call --session --dest com.quarnetix.Morvellant --object-path /System
//        --method com.quarnetix.Dde.Execute '[Open("/tmp/a.qzdx")]'

inline constexpr const char *DdeInterface = "com.quarnetix.Dde";
// The clipboard format of text, the only one served.
inline constexpr unsigned DdeCfText = 1;

// The errors the server answers with: a topic it does not serve, an item the topic does not have, a
// transaction it does not serve (another format, an execute on a window's topic), and a handler that
// failed.
inline constexpr const char *DdeUnknownTopicError = "com.quarnetix.Dde.Error.UnknownTopic";
inline constexpr const char *DdeUnknownItemError = "com.quarnetix.Dde.Error.UnknownItem";
inline constexpr const char *DdeNotProcessedError = "com.quarnetix.Dde.Error.NotProcessed";
inline constexpr const char *DdeFailedError = "com.quarnetix.Dde.Error.Failed";

// The bus name of a DDE service: characters a bus name does not allow become "_".
QString DdeBusName(const QString &service);
// The object path of a topic: letters and digits of ASCII stay, every other character becomes "_" and
// its code in four hexadecimal digits, so that any window caption has a path.
QString DdeTopicPath(const QString &topic);
// The topic of an object path made by DdeTopicPath; empty for "/" and paths it does not make.
QString DdeTopicOfPath(const QString &path);
// The lines of a text that a client sent, split at any kind of line break.
QStringList DdeLines(const QString &text);
// The whole text of lines as the bus carries it.
QString DdeText(const QStringList &lines);
