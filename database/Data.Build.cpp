#include "database/Data.Build.h"

#include "database/Data.Password.h"
#include "foundation/base/DebugFlags.h"
#include "schema/Schema.CreateSql.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Data.Build", text);
}

} // namespace

void TDataBuild::CreateDataBase(const TConnectInfo &info)
{
    Close();
    ConnectInfo() = info;
    if (info.ConnectType.DataBase == dbAccess)
        throw EDatabase(Tr("Access-Datenbanken können auf diesem System nicht angelegt werden"));
    if (!ChangeConnection() || !CheckNewDataBase())
        return;
    const bool dryRun = HasDebugFlag(debugKeineDBerstellung);
    try {
        if (!dryRun)
            Connect();
        TDbLogger::LogMessage(ltdCreate, QStringLiteral("Create Database: ") + Catalog(), 0);
        CreateSqlDB();
    } catch (...) {
        SetServerOnly(false);
        Disconnect();
        throw;
    }
    SetServerOnly(false);
    Disconnect();
    TDbLogger::LogMessage(ltdCreate, QStringLiteral("Creation Done"), 0);
}

namespace {
TDataBuild::TPromptDataLink PromptDataLink;
} // namespace

void TDataBuild::SetPromptDataLink(TPromptDataLink prompt)
{
    PromptDataLink = std::move(prompt);
}

bool TDataBuild::ChangeConnection()
{
    if (ConnectInfo().ConnectType.Provider == adoProvNone) {
        // The record is completed in the connection dialog; without one, or cancelled, nothing is made.
        TConnectStringBuilder builder;
        builder.SetConnectionInfo(ConnectInfo());
        QString connectString = builder.ConnectString();
        if (!PromptDataLink || !PromptDataLink(connectString))
            return false;
        ConnectInfo() = builder.ParseConnString(connectString);
        WipeString(connectString);
        if (ConnectInfo().ConnectType.Provider == adoProvNone)
            return false;
    }
    Disconnect();
    // A server is addressed without the database that is still to be made.
    SetServerOnly(!IsFileDatabase(ConnectInfo()));
    return true;
}

bool TDataBuild::CheckNewDataBase()
{
    bool isNew = true;
    if (!IsFileDatabase(ConnectInfo())) {
        if (!HasDebugFlag(debugKeineDBerstellung)) {
            Connect();
            isNew = !Connection().CatalogNames().contains(ConnectInfo().Catalog, Qt::CaseInsensitive);
        }
    } else {
        DefaultSource();
        isNew = !QFileInfo::exists(ConnectInfo().Source);
        // The shared data folder is made by its first writer, which a new file database may be.
        const QString folder = QFileInfo(ConnectInfo().Source).absolutePath();
        if (isNew && !QDir().mkpath(folder))
            throw EDatabase(
                Tr("Der Ordner \"%1\" kann nicht angelegt werden").arg(QDir::toNativeSeparators(folder)));
    }
    if (isNew)
        return true;
    SetServerOnly(false);
    Disconnect();
    TCreationDlg::Error(
        Tr("Die Datenbank \"%1\" existiert bereits und kann nicht überschrieben werden").arg(Catalog()));
    Open();
    return false;
}

void TDataBuild::CreateSqlDB()
{
    TSchemaCreateSql create(Catalog(), DataBase(), {NoVisitViews});
    create.BuildScript(System().Schema(), false);
    TCreationDlg::Start(create.CommandCount());
    const bool dryRun = HasDebugFlag(debugKeineDBerstellung);
    const bool allErrors = HasDebugFlag(debugAlleFehler);
    QStringList failures;
    create.ExecuteDDL([&](const QString &command) {
        TDbLogger::LogMessage(ltdCreate, command, 1);
        TCreationDlg::Step(command);
        if (dryRun)
            return;
        try {
            Connection().Execute(command);
        } catch (const EDatabase &error) {
            const QString text = QStringLiteral("Fehler bei Kommando: ") + error.message() +
                                 QStringLiteral("\r\n") + command + QStringLiteral("\r\n");
            if (!allErrors)
                throw ESchema(text);
            failures << text;
        }
    });
    if (!failures.isEmpty())
        throw ESchema(failures.join(QStringLiteral("\n")));
    TCreationDlg::Stop({});
}
