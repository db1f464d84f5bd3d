#include "database/Data.Connect.h"

#include "database/Data.Password.h"
#include "foundation/base/Global.h"
#include "foundation/base/OdbcUtils.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/startup/Files.Format.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Data.Connect", text);
}

QString UnexpectedStructure()
{
    return Tr("Die Datenbank hat eine unerwartete Struktur und kann deshalb nicht geöffnet werden");
}

const QString UdlName = QStringLiteral("Morvellant.UDL");
// MariaDB's native error for a refused login; the Access engine's as a 32-bit pattern.
constexpr int MySqlAccessDenied = 1045;
constexpr int AccessWrongPassword = int(0xF88FF88F);
// The bit of MySQL's and MariaDB's ODBC option number that returns matched rows.
constexpr int FlagFoundRows = 2;

bool IsServerSystem(TDataBase dataBase)
{
    return dataBase == dbMSSQL || dataBase == dbMySQL || dataBase == dbOracle;
}

bool IsOdbcDataSource(const TConnectInfo &info)
{
    if (info.ConnectType.Provider != adoProvODBC || info.Source.isEmpty())
        return false;
    QStringList dataSources;
    ListOdbcDataSources(dataSources, osAll, QString());
    return dataSources.contains(info.Source);
}

// The library an ODBC driver's name stands for in the driver manager's list.
QString OdbcDriverLibrary(const QString &driver)
{
    char buffer[512] = {};
    const QByteArray section = driver.toLocal8Bit();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    SQLGetPrivateProfileString(section.constData(), "Driver", "", buffer, sizeof buffer, "ODBCINST.INI");
    return QString::fromLocal8Bit(buffer);
}

QString FirstLine(const QString &text)
{
    return text.section(u'\n', 0, 0).trimmed();
}

// The name and version of the database system behind the connection; "---" for what it does not say.
std::pair<QString, QString> DbmsNameAndVersion(TAdoConnection &connection)
{
    const QSqlDatabase database = connection.Database();
    QString name;
    QString version;
    const auto single = [&](const QString &sql) {
        QSqlQuery &query = connection.Run(sql, {}, false);
        const QString value = query.next() ? query.value(0).toString() : QString();
        query.finish();
        return value;
    };
    if (database.driverName() == QLatin1String("QSQLITE")) {
        name = QStringLiteral("SQLite");
        version = single(QStringLiteral("SELECT sqlite_version()"));
    } else if (database.driverName() == QLatin1String("QMYSQL")) {
        version = single(QStringLiteral("SELECT VERSION()"));
        name = version.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ? QStringLiteral("MariaDB")
                                                                               : QStringLiteral("MySQL");
    } else {
        name = OdbcInfo(database, SQL_DBMS_NAME);
        version = OdbcInfo(database, SQL_DBMS_VER);
    }
    const QString unknown = QStringLiteral("---");
    return {name.isEmpty() ? unknown : FirstLine(name), version.isEmpty() ? unknown : FirstLine(version)};
}

// The name of a connection's password in the keychain: the same provider, server or file, database and
// account share one entry.
QString PasswordOwner(const TConnectInfo &info)
{
    return QStringList{QString::number(int(info.ConnectType.Provider)), info.Source, info.Catalog, info.User}
        .join(u'\n');
}

} // namespace

bool IsFileDatabase(const TConnectInfo &info)
{
    return info.ConnectType.DataBase == dbAccess || info.ConnectType.DataBase == dbSQLite;
}

bool IsMySqlDataSource(const QString &source)
{
    if (IsMySqlOdbcDsn(source, ocmBoth))
        return true;
    const QString driver = ReadOdbcDsnValue(source, QStringLiteral("Driver"), ocmBoth);
    if (driver.isEmpty())
        return false;
    const QString library = driver + u' ' + OdbcDriverLibrary(driver);
    return library.contains(QLatin1String("myodbc"), Qt::CaseInsensitive) ||
           library.contains(QLatin1String("maodbc"), Qt::CaseInsensitive);
}

// THeaderDataSets

THeaderDataSets::THeaderDataSets(TDataSystem &system) : TDataSets(system, ltdConnect)
{
    FHeader = CreateViewDataSet<TSchemaDataSet>(
        eProps, QStringLiteral("Header"),
        TSchemaViewFactory::Build(fsAll, lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
}

// TDataConnect

TDataConnect::TDataConnect(TDataSystem &system)
    : FSystem(&system), FBuilder(std::make_unique<TConnectStringBuilder>()),
      FConnection(std::make_unique<TAdoConnection>()),
      FConnectionName(QStringLiteral("Morvellant-%1").arg(quintptr(this), 0, 16))
{}

TDataConnect::~TDataConnect()
{
    Close();
    FHeaderDataSets.reset();
}

QString TDataConnect::UdlFileName()
{
    const QDir folder(CommonDataFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.udl")}, QDir::Files)) {
        if (name.compare(UdlName, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return folder.filePath(UdlName);
}

QString TDataConnect::NextUdlFileName()
{
    const QDir folder(CommonDataFolder());
    QStringList names = folder.entryList({QStringLiteral("*.udl")}, QDir::Files);
    for (QString &name : names)
        name = name.toLower();
    int number = 1;
    while (names.contains(QStringLiteral("morvellant %1.udl").arg(number)))
        ++number;
    return folder.filePath(QStringLiteral("Morvellant %1.udl").arg(number));
}

QString TDataConnect::Catalog() const
{
    if (IsFileDatabase(FConnectInfo) && FConnectInfo.Catalog.isEmpty())
        return QFileInfo(FConnectInfo.Source).completeBaseName();
    return FConnectInfo.Catalog;
}

void TDataConnect::SaveUDL(const QString &fileName, TConnectInfo &info)
{
    WipeString(info.Password);
    if (IsFileDatabase(info))
        info.Catalog.clear();
    FBuilder->SetConnectionInfo(info);
    FBuilder->SaveToUdlFile(fileName);
}

void TDataConnect::SaveUDL(const QString &fileName)
{
    SaveUDL(fileName, FConnectInfo);
}

TConnectInfo TDataConnect::LoadUDL(const QString &fileName) const
{
    if (!QFileInfo::exists(fileName))
        return {};
    TConnectStringBuilder builder;
    builder.LoadFromUdlFile(fileName);
    TConnectInfo info = builder.ConnectionInfo();
    if (info.ConnectType.Provider == adoProvODBC && IsMySqlDataSource(info.Source))
        info.ConnectType.DataBase = dbMySQL;
    return info;
}

TConnectInfo TDataConnect::UdlConnInfo()
{
    FConnectInfo = LoadUDL(UdlFileName());
    return FConnectInfo;
}

QString TDataConnect::DatabaseName()
{
    return UdlConnInfo().DatabaseName();
}

void TDataConnect::Open(bool newConnectInfo, bool newUdlFile)
{
    if (Connected())
        return;
    try {
        if (!newConnectInfo)
            FConnectInfo = LoadUDL(UdlFileName());
        CheckMySqlOptions();
        Connect();
        AfterConnect();
        if (newConnectInfo) {
            SaveUDL(UdlFileName());
            if (newUdlFile)
                SaveUDL(NextUdlFileName());
        }
        TDbLogger::LogMessage(ltdCommon, QStringLiteral("Ready (Vers. %1)").arg(FVersion), 0);
    } catch (...) {
        Close();
        throw;
    }
    if (newConnectInfo)
        emit FNotice.StoredChanged();
}

void TDataConnect::Open(const TConnectInfo &info, const QString &udlFileName)
{
    Close();
    FConnectInfo = info;
    DefaultSource();
    Open(true, false);
    if (!udlFileName.isEmpty())
        SaveUDL(udlFileName);
}

void TDataConnect::DefaultSource()
{
    if (!IsFileDatabase(FConnectInfo) || !FConnectInfo.Source.isEmpty())
        return;
    TFileFormat format = ftNone;
    switch (FConnectInfo.ConnectType.Provider) {
    case adoProvMsJet:
        format = ftMdb;
        break;
    case adoProvMsAce:
        format = ftAcc;
        break;
    case adoProvSQLite:
        format = ftSQLi;
        break;
    default:
        throw ESchema(QStringLiteral("Provider has no file"));
    }
    // Only the catalog's name counts: the file stays in the data folder.
    const QString name = QFileInfo(FConnectInfo.Catalog).fileName();
    FConnectInfo.Source = CommonDataFolder() + (name.isEmpty() ? QStringLiteral("MorvelData") : name) + u'.' +
                          QString::fromLatin1(FileFormatDef(format).Ext);
}

void TDataConnect::Close()
{
    if (Connected()) {
        if (TErrorLog *errorLog = GlobalErrorLog())
            errorLog->SetConnection(QSqlDatabase(), QString());
        if (FConnectionHook)
            FConnectionHook(*FConnection, false);
        FConnection->Close();
    }
    FExclusive = false;
    FVersion = 0;
}

void TDataConnect::Disconnect()
{
    if (!Connected())
        return;
    FConnection->Close();
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("Disconnect _________________"), 0);
}

void TDataConnect::CloseDataSets()
{
    for (TSchemaDataSet *dataSet : FConnection->DataSetsOf<TSchemaDataSet>())
        dataSet->Close();
}

bool TDataConnect::HasTable(const QString &tableName)
{
    QStringList tables = FConnection->Database().tables(QSql::Tables);
    if (tables.isEmpty() && IsServerSystem(FConnection->DataBase()) && !Catalog().isEmpty()) {
        FConnection->Execute(QStringLiteral("USE ") + FConnection->Sql().QuoteName(Catalog()));
        tables = FConnection->Database().tables(QSql::Tables);
    }
    return tables.contains(tableName, Qt::CaseInsensitive);
}

bool TDataConnect::IsPasswordError(const EDatabase &error) const
{
    switch (FConnectInfo.ConnectType.Provider) {
    case adoProvODBC:
        return error.ErrorCode() == MySqlAccessDenied;
    case adoProvMsAce:
        return error.ErrorCode() == AccessWrongPassword;
    default:
        return false;
    }
}

void TDataConnect::CheckMySqlOptions() const
{
    const QString &source = FConnectInfo.Source;
    if (!IsOdbcDataSource(FConnectInfo) || !IsMySqlDataSource(source))
        return;
    const QString foundRows = ReadOdbcDsnValue(source, QStringLiteral("FOUND_ROWS"), ocmBoth);
    QString options = ReadOdbcDsnValue(source, QStringLiteral("OPTION"), ocmBoth);
    if (options.isEmpty())
        options = ReadOdbcDsnValue(source, QStringLiteral("OPTIONS"), ocmBoth);
    if (foundRows.trimmed() == QLatin1String("1") || (options.toInt() & FlagFoundRows))
        return;
    throw EMorvellant(
        Tr("Fehler beim MySQL-Connector: \"Return matched rows instead of affected rows\" fehlt"));
}

void TDataConnect::LogConnectString()
{
    // The log never sees the plain password.
    FBuilder->NoPassword = true;
    FBuilder->SetConnectionInfo(FConnectInfo);
    FBuilder->NoPassword = false;
    TDbLogger::LogConnect(ltdConnect, FBuilder->ConnectString());
    if (!IsOdbcDataSource(FConnectInfo))
        return;
    const QString &source = FConnectInfo.Source;
    QString port;
    if (IsMySqlDataSource(source)) {
        port = ReadOdbcDsnValue(source, QStringLiteral("Port"), ocmBoth);
        if (port.isEmpty())
            port = QStringLiteral("3306");
    }
    TDbLogger::LogStrings(
        ltdConnect,
        {QStringLiteral("Server = ") + ReadOdbcDsnValue(source, QStringLiteral("Server"), ocmBoth),
         QStringLiteral("Port = ") + port},
        1);
}

TLoginMode TDataConnect::LoginMode() const
{
    const TConnectInfo &info = FConnectInfo;
    if (IsFileDatabase(info))
        return lmFileDatabase;
    const bool dataSource = IsOdbcDataSource(info);
    if (info.User.isEmpty() && !(dataSource && OdbcDsnHasUser(info.Source, ocmBoth)))
        return lmPrompt;
    if (!info.Encrypted.isEmpty())
        return lmStored;
    if (!info.Password.isEmpty())
        return lmGiven;
    if (dataSource && OdbcDsnHasPassword(info.Source, ocmBoth))
        return lmDataSource;
    return lmPrompt;
}

bool TDataConnect::PromptLogin()
{
    TLogin login{FConnectInfo.User, QString()};
    const bool confirmed = TMessageDlg::Login(login);
    if (confirmed) {
        FConnectInfo.User = login.UserName;
        FConnectInfo.Password = login.Password;
    }
    WipeString(login.Password);
    return confirmed;
}

void TDataConnect::OpenConnection()
{
    TConnectInfo info = FConnectInfo;
    if (FServerOnly)
        info.Catalog.clear();
    FConnection->Open(info, FConnectionName);
}

bool TDataConnect::TryOpen()
{
    try {
        OpenConnection();
        return true;
    } catch (const EDatabase &error) {
        if (!IsPasswordError(error))
            throw;
        TMessageDialog::Error(error);
        return false;
    }
}

void TDataConnect::Connect()
{
    if (Connected())
        return;
    LogConnectString();
    TLoginMode mode = LoginMode();
    if (mode == lmFileDatabase) {
        OpenConnection();
        return;
    }
    while (!Connected()) {
        try {
            // A password taken from its protected form is protected already.
            bool typed = true;
            if (mode == lmPrompt && !PromptLogin())
                throw EAbort();
            if (mode == lmStored) {
                try {
                    FConnectInfo.Password = DecryptPassword(FConnectInfo.Encrypted);
                    typed = false;
                } catch (const EPasswordLost &) {
                    mode = lmPrompt;
                    continue;
                }
            }
            if (!TryOpen())
                mode = lmPrompt;
            else if (typed && !FConnectInfo.Password.isEmpty())
                FConnectInfo.Encrypted = EncryptPassword(FConnectInfo.Password, PasswordOwner(FConnectInfo));
        } catch (...) {
            WipeString(FConnectInfo.Password);
            throw;
        }
        WipeString(FConnectInfo.Password);
    }
}

void TDataConnect::AfterConnect()
{
    if (FConnectionHook)
        FConnectionHook(*FConnection, true);
    std::tie(FDbmsName, FDbmsVers) = DbmsNameAndVersion(*FConnection);
    TDataBase dataBase = TDbmsNames::Decode(FDbmsName);
    if (dataBase == dbUnknown)
        dataBase = FConnection->DataBase();
    FConnectInfo.ConnectType.DataBase = dataBase;
    FSystem->SetDataBase(dataBase);
    LoadVersion();
    if (TErrorLog *errorLog = GlobalErrorLog())
        errorLog->SetConnection(FConnection->Database(), QString::number(FVersion));
    TCreationDlg::Stop(LogProperties());
    if (!FExclusive)
        CheckVersion();
    FSystem->LoadLUTs();
}

void TDataConnect::LoadVersion()
{
    FVersion = 0;
    if (!HasTable(GetEntityTableName(&FSystem->Schema(), eProps)))
        throw EDataError(UnexpectedStructure());
    // Made anew for each connection: the header's SELECT is in the dialect of the system connected.
    FHeaderDataSets = std::make_unique<THeaderDataSets>(*FSystem);
    TSchemaDataSet *header = FHeaderDataSets->Header();
    header->SetRequest(QStringLiteral("Check"));
    header->SetParameter(sfcPrimary, 0);
    QString signature;
    const bool found = header->GetSingleRecord([&](TSchemaDataSet &record) {
        signature = record.GetFieldValue(QStringLiteral("Signature")).toString();
        FVersion = record.GetFieldValue(QStringLiteral("SchemaVersion")).toInt();
        FAppVersion = record.GetFieldValue(QStringLiteral("AppVersion")).toString();
        FInstDate = record.GetFieldValue(QStringLiteral("InstallDate")).toDateTime();
    });
    if (!found || signature != QLatin1String("MorvelData"))
        throw EDataError(UnexpectedStructure());
}

void TDataConnect::CheckVersion() const
{
    const int schemaVersion = FSystem->Schema().Version;
    if (FVersion > schemaVersion)
        throw EDataError(Tr("Die Datenbank (Version %1) ist zu neu").arg(FVersion));
    if (FVersion == schemaVersion)
        return;
    if (FVersion <= 0)
        throw EDataError(UnexpectedStructure());
    throw EDataError(Tr("Die Datenbank (Version %1) ist zu alt").arg(FVersion));
}

QStringList TDataConnect::LogProperties() const
{
    const QSqlDatabase database = FConnection->Database();
    const TAdoProvider provider = FConnectInfo.ConnectType.Provider;
    const bool odbc = database.driverName() == QLatin1String("QODBC");
    QStringList lines{QStringLiteral("DBMS Name = ") + FDbmsName,
                      QStringLiteral("DBMS Version = ") + FDbmsVers};
    const auto add = [&](bool applies, const char *name, const QString &value) {
        if (applies && !value.isEmpty())
            lines << QString::fromLatin1(name) + QStringLiteral(" = ") + value;
    };
    add(provider != adoProvSQLite, "Provider Name", TProviderNames::AsString(provider));
    add(provider != adoProvSQLite, "Provider Version", QString::fromLatin1(qVersion()));
    add(odbc, "Driver Name", OdbcInfo(database, SQL_DRIVER_NAME));
    add(odbc, "Driver Version", OdbcInfo(database, SQL_DRIVER_VER));
    add(true, "Data Source", FConnectInfo.Source);
    add(IsServerSystem(DataBase()), "Current Catalog", FConnectInfo.Catalog);
    lines << QStringLiteral("App Version = ") + FAppVersion
          << QStringLiteral("Install Date = ") + QLocale().toString(FInstDate.date(), QLocale::ShortFormat);
    TDbLogger::LogMessage(ltdConnect, QStringLiteral("Properties:"), 0);
    TDbLogger::LogStrings(ltdConnect, lines, 1);
    return lines;
}
