#include "foundation/com/InProc.Registry.h"

#include "foundation/registry/Registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

#include <map>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("InProc.Registry", text);
}

const QString ClassesKey = QStringLiteral("Software\\Classes\\");

QString ClassKey(const QUuid &clsid)
{
    return ClassesKey + QStringLiteral("CLSID\\") + clsid.toString(QUuid::WithBraces).toUpper();
}

void WriteDefault(const QString &key, const QString &value)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(key, true))
        throw EInProcError(Tr("Der Schlüssel \"%1\" kann nicht angelegt werden").arg(key));
    registry.WriteString(QString(), value);
}

QString ReadDefault(const QString &key)
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(key, false) || !registry.ValueExists(QString()))
        return QString();
    QString value;
    registry.ReadString(QString(), value);
    return value;
}

// The libraries loaded for their classes, by file; never unloaded.
QLibrary &LoadedLibrary(const QString &fileName)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<QLibrary>> libraries;
    QMutexLocker lock(&mutex);
    auto &library = libraries[QFileInfo(fileName).absoluteFilePath()];
    if (!library)
        library = std::make_unique<QLibrary>(fileName);
    if (!library->isLoaded() && !library->load())
        throw EInProcError(
            Tr("Die Bibliothek \"%1\" kann nicht geladen werden: %2").arg(fileName, library->errorString()));
    return *library;
}

QUuid ClassOf(const QString &progId)
{
    return QUuid(ReadDefault(ClassesKey + progId + QStringLiteral("\\CLSID")));
}

QString LibraryOf(const QUuid &clsid)
{
    return clsid.isNull() ? QString() : ReadDefault(ClassKey(clsid) + QStringLiteral("\\InprocServer32"));
}

} // namespace

void RegisterInProcClass(const QString &progId, const QUuid &clsid, const QString &libraryFile)
{
    const QString id = clsid.toString(QUuid::WithBraces).toUpper();
    WriteDefault(ClassesKey + progId + QStringLiteral("\\CLSID"), id);
    WriteDefault(ClassKey(clsid) + QStringLiteral("\\ProgID"), progId);
    WriteDefault(ClassKey(clsid) + QStringLiteral("\\InprocServer32"), libraryFile);
}

void UnregisterInProcClass(const QString &progId, const QUuid &clsid)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.DeleteKey(ClassesKey + progId);
    registry.DeleteKey(ClassKey(clsid));
}

QString InProcLibraryOf(const QString &progId)
{
    return LibraryOf(ClassOf(progId));
}

void RegisterServer(const QString &libraryFile)
{
    auto const registerServer =
        reinterpret_cast<TDllRegisterServer>(LoadedLibrary(libraryFile).resolve("DllRegisterServer"));
    if (!registerServer)
        throw EInProcError(Tr("Die Bibliothek \"%1\" kann sich nicht registrieren").arg(libraryFile));
    const HRESULT result = registerServer();
    if (result < 0)
        throw EInProcError(Tr("Die Registrierung der Bibliothek \"%1\" ist fehlgeschlagen (0x%2)")
                               .arg(libraryFile)
                               .arg(quint32(result), 8, 16, QLatin1Char('0')));
}

std::unique_ptr<IInProcObject> CreateInProcObject(const QString &progId)
{
    const QUuid clsid = ClassOf(progId);
    const QString libraryFile = LibraryOf(clsid);
    if (libraryFile.isEmpty())
        throw EInProcError(Tr("Die Klasse \"%1\" ist nicht registriert").arg(progId));
    auto const getClassObject =
        reinterpret_cast<TDllGetClassObject>(LoadedLibrary(libraryFile).resolve("DllGetClassObject"));
    IClassFactory *factory =
        getClassObject ? getClassObject(clsid.toString(QUuid::WithBraces).toUpper().toLatin1().constData())
                       : nullptr;
    if (!factory)
        throw EInProcError(
            Tr("Die Bibliothek \"%1\" stellt die Klasse \"%2\" nicht bereit").arg(libraryFile, progId));
    auto object = factory->CreateInstance();
    if (!object)
        throw EInProcError(Tr("Ein Objekt der Klasse \"%1\" kann nicht erzeugt werden").arg(progId));
    return object;
}
