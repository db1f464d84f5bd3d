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

// Where classes are looked up: the user's own registrations come before the machine's, so that a user
// may register a class that only he uses, also one the machine knows with another library.
constexpr HKEY LookupOrder[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};

void WriteDefault(HKEY root, const QString &key, const QString &value)
{
    TRegistry registry;
    registry.SetRootKey(root);
    if (!registry.OpenKey(key, true))
        throw EInProcError(Tr("Der Schlüssel \"%1\" kann nicht angelegt werden").arg(key));
    registry.WriteString(QString(), value);
}

QString ReadDefault(const QString &key)
{
    for (const HKEY root : LookupOrder) {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(root);
        if (!registry.OpenKey(key, false) || !registry.ValueExists(QString()))
            continue;
        QString value;
        registry.ReadString(QString(), value);
        return value;
    }
    return QString();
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

void Register(HKEY root, const QString &progId, const QUuid &clsid, const QString &libraryFile)
{
    WriteDefault(root, ClassesKey + progId + QStringLiteral("\\CLSID"),
                 clsid.toString(QUuid::WithBraces).toUpper());
    WriteDefault(root, ClassKey(clsid) + QStringLiteral("\\ProgID"), progId);
    WriteDefault(root, ClassKey(clsid) + QStringLiteral("\\InprocServer32"), libraryFile);
}

} // namespace

void RegisterInProcClass(const QString &progId, const QUuid &clsid, const QString &libraryFile)
{
    // Whoever may change the machine hive registers the class for every user of the machine; anyone
    // else (a user who is not root) registers it for himself, which his own lookups find first.
    try {
        Register(HKEY_LOCAL_MACHINE, progId, clsid, libraryFile);
    } catch (const Exception &) {
        Register(HKEY_CURRENT_USER, progId, clsid, libraryFile);
    }
}

void UnregisterInProcClass(const QString &progId, const QUuid &clsid)
{
    // The user's own registration goes first: a user without the rights for the machine hive still
    // removes his, and only then hears that the machine's stays.
    for (const HKEY root : LookupOrder) {
        TRegistry registry;
        registry.SetRootKey(root);
        if (!registry.KeyExists(ClassesKey + progId) && !registry.KeyExists(ClassKey(clsid)))
            continue;
        registry.DeleteKey(ClassesKey + progId);
        registry.DeleteKey(ClassKey(clsid));
    }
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
