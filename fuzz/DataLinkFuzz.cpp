// Data-link files ("Morvellant N.udl" in the common data folder) are written by this program and by
// other programs, and anyone can edit them; the connection list reads every one it finds. Any bytes
// read as a data-link file, and any text read as a connection string, must give a connection record,
// never a crash, a leak or undefined behaviour. The record must survive being written as a data-link
// file and as a connection string and read back. The files lie in the run's own common data folder.
#include "dbaccess/Db.ConnectString.h"
#include "foundation/base/Global.h"
#include "fuzz/FuzzEnvironment.h"

#include <QDir>

#include <cstdint>

namespace {

bool Same(const TConnectInfo &a, const TConnectInfo &b)
{
    return a.ConnectType == b.ConnectType && a.Source == b.Source && a.Catalog == b.Catalog &&
           a.User == b.User && a.Password == b.Password && a.Encrypted == b.Encrypted;
}

QString DataLinkPath(const char *name)
{
    return QDir(CommonDataFolder()).filePath(QString::fromLatin1(name));
}

// What the connection list shows of a record.
void Show(const TConnectInfo &info)
{
    (void)info.DatabaseName();
    (void)info.SourceName();
    FuzzCheck(info.IsEqual(info));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    QDir().mkpath(CommonDataFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = DataLinkPath("Morvellant 2.udl");
    if (!FuzzInputFile(path, data, size))
        return 0;
    TConnectStringBuilder reader;
    reader.LoadFromUdlFile(path);
    const TConnectInfo info = reader.ConnectionInfo();
    Show(info);

    // Written by this program and read again.
    TConnectStringBuilder writer;
    writer.SetConnectionInfo(info);
    const QString copy = DataLinkPath("Morvellant 3.udl");
    writer.SaveToUdlFile(copy);
    TConnectStringBuilder again;
    again.LoadFromUdlFile(copy);
    FuzzCheck(Same(again.ConnectionInfo(), info));

    // As a connection string, which keeps no encrypted password.
    TConnectInfo plain = info;
    plain.Encrypted.clear();
    TConnectStringBuilder parser;
    FuzzCheck(Same(parser.ParseConnString(writer.ConnectString()), plain));

    // The bytes as the text of a connection string.
    TConnectStringBuilder text;
    Show(text.ParseConnString(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))));
    return 0;
}
