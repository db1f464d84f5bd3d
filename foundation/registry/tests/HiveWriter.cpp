// A second process for the hive tests: writes to the user hive that MORV_HKCU_DIR names.
//   HiveWriter write <key> <prefix> <count>  writes <count> DWORD values <prefix>0.. and a key per value
//   HiveWriter churn <key> <name> <bytes>    rewrites one binary value of all 'A' or all 'B' bytes
//                                            forever; prints "ready" after the first write
//   HiveWriter lock                          holds the hive's write lock (an open write transaction);
//                                            prints "locked" once it has it, lets go when its standard
//                                            input closes
#include "foundation/registry/HiveFolders.h"
#include "foundation/registry/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <string>

namespace {

int HoldWriteLock()
{
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(HiveLocation(HKEY_CURRENT_USER).FileName);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return 3;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("lock"))
        return HoldWriteLock();
    if (args.size() != 5)
        return 2;
    const QString &mode = args[1];
    const QString &key = args[2];
    const QString &name = args[3];
    const int number = args[4].toInt();

    TRegistry reg;
    if (!reg.OpenKey(key, true))
        return 3;
    if (mode == QLatin1String("write")) {
        for (int i = 0; i < number; ++i) {
            reg.WriteInteger(name + QString::number(i), i);
            TRegistry sub;
            if (!sub.OpenKey(key + QStringLiteral("\\Sub\\") + name + QString::number(i), true))
                return 4;
            reg.WriteString(QStringLiteral("Shared"), name);
        }
        return 0;
    }
    if (mode == QLatin1String("churn")) {
        reg.WriteBinary(name, QByteArray(number, 'A'));
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (char fill = 'B';; fill = fill == 'A' ? 'B' : 'A')
            reg.WriteBinary(name, QByteArray(number, fill));
    }
    return 2;
}
