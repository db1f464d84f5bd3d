/*
 * Turns a connection record into name=value pairs and back, and stores the pairs in a data-link
 * file. Strings is the state all methods share: SetConnectionInfo, SetConnectString and
 * LoadFromUdlFile replace it, while ConnectionInfo and SaveToUdlFile read it. NoPassword has to be
 * set before a record is converted in either direction. ConnectString also changes the pairs, so
 * its place in the order of calls matters.
 */
#include "dbaccess/Db.ConnectString.h"

#include "dbaccess/Db.Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString EncryptedKey = QStringLiteral("Encrypted Password");
const QString LineBreak = QStringLiteral("\r\n");

} // namespace

void TConnectStringBuilder::AddValue(const QString &key, const QString &value)
{
    if (!value.isEmpty())
        Strings << key + u'=' + value;
}

// NoPassword holds back only the plain password; the encrypted form is added in either case. The
// fixed pairs such as Integrated Security follow from the type, and ConnectionInfo does not read
// them back.
void TConnectStringBuilder::SetConnectionInfo(const TConnectInfo &info)
{
    Strings.clear();
    const TConnectType &type = info.ConnectType;
    AddValue(QStringLiteral("Provider"), TProviderNames::AsString(type.Provider));
    AddValue(QStringLiteral("Persist Security Info"), QStringLiteral("false"));
    if (type.Provider == adoProvMsSql)
        AddValue(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
    AddValue(QStringLiteral("Data Source"), info.Source);
    AddValue(QStringLiteral("Initial Catalog"), info.Catalog);
    if (type.DataBase == dbMySQL)
        AddValue(QStringLiteral("UseAffectedRows"), QStringLiteral("false"));
    AddValue(QStringLiteral("User ID"), info.User);
    if (!NoPassword)
        AddValue(QStringLiteral("Password"), info.Password);
    AddValue(EncryptedKey, info.Encrypted);
}

// Splits at the first "=", so a value may hold more of them: "Password=a=b" gives "a=b". The first
// pair of a name wins, pieces without "=" are passed over, and a missing name looks like an empty
// value.
QString TConnectStringBuilder::Value(const QString &key) const
{
    for (const QString &pair : Strings) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals >= 0 && pair.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return pair.mid(equals + 1);
    }
    return {};
}

TConnectInfo TConnectStringBuilder::ConnectionInfo() const
{
    TConnectInfo info;
    info.ConnectType.Provider = TProviderNames::Decode(Value(QStringLiteral("Provider")));
    info.ConnectType.DataBase = TConnectNames::ProviderDataBase(info.ConnectType.Provider);
    info.Source = Value(QStringLiteral("Data Source"));
    info.Catalog = Value(QStringLiteral("Initial Catalog"));
    info.User = Value(QStringLiteral("User ID"));
    if (!NoPassword)
        info.Password = Value(QStringLiteral("Password"));
    info.Encrypted = Value(EncryptedKey);
    return info;
}

// Breaks go first, so that a name does not begin with one: "Provider=X;", CR LF, "User ID=u"
// becomes two clean pairs. An empty text or a closing ";" leaves an empty piece, which Value
// ignores.
void TConnectStringBuilder::SetConnectString(const QString &text)
{
    QString plain = text;
    plain.remove(LineBreak);
    Strings = plain.split(u';');
}

// SaveToUdlFile writes whatever Strings holds, so a file that is to keep the encrypted password
// must be saved before this call.
QString TConnectStringBuilder::ConnectString()
{
    Strings.removeIf([](const QString &pair) {
        return pair.section(u'=', 0, 0).trimmed().compare(EncryptedKey, Qt::CaseInsensitive) == 0;
    });
    return Strings.join(QStringLiteral(";") + LineBreak);
}

TConnectInfo TConnectStringBuilder::ParseConnString(const QString &text)
{
    SetConnectString(text);
    return ConnectionInfo();
}

void TConnectStringBuilder::SaveToUdlFile(const QString &fileName) const
{
    QString text = QStringLiteral("[oledb]") + LineBreak +
                   QStringLiteral("; Everything after this line is an OLE DB initstring") + LineBreak;
    for (qsizetype i = 0; i < Strings.size(); ++i)
        text += Strings[i] + (i + 1 < Strings.size() ? QStringLiteral(";") : QString()) + LineBreak;
    // The data-link file may be the first thing written into the shared data folder.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves the former file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EDatabase(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    // The explicit length counts the two bytes of the mark; each UTF-16 unit of the text then
    // takes two more.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EDatabase(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

void TConnectStringBuilder::LoadFromUdlFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabase(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // The byte-order mark decides the encoding; without one the file is UTF-16LE as written.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf16LE));
    QString text = decoder(bytes);
    // A mark still in the text would keep the first line from matching "[oledb]".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(LineBreak);
    // The file ends in CR LF, so the split yields an empty last line that is not a pair.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // More than one line is required because lines.first() is read again after the head is
    // removed.
    if (lines.size() > 1 && lines.first().compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0) {
        lines.removeFirst();
        if (lines.first().startsWith(u';'))
            lines.removeFirst();
        SetConnectString(lines.join(LineBreak));
        return;
    }
    // Without the head every line ends a pair, and so does every ";" as with the head: a value never
    // holds one, so that what is read is written with the head and read back the same.
    SetConnectString(lines.join(u';'));
}
