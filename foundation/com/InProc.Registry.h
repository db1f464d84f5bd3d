#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/com/InProc.Object.h"

#include <QString>
#include <QUuid>

#include <memory>

// The registrations of in-process classes, as the class library of the platform kept them:
// "Software\Classes\<ProgId>\CLSID" holds the class identifier, "Software\Classes\CLSID\<clsid>" the
// program identifier ("ProgID") and the library file ("InprocServer32"). A class is registered in the
// machine hive for every user, or in the user hive for one user; a lookup asks the user's first.

// A class that cannot be created: not registered, its library missing or without the exports, or the
// factory refused.
class EInProcError : public Exception
{
public:
    using Exception::Exception;
};

// Registers the class in the machine hive, or in the user hive where the machine hive cannot be changed.
void RegisterInProcClass(const QString &progId, const QUuid &clsid, const QString &libraryFile);
// Removes the user's registration of the class, then the machine's; raises when one that exists cannot be
// removed.
void UnregisterInProcClass(const QString &progId, const QUuid &clsid);
// The library file registered for the program identifier; empty when it is not registered.
QString InProcLibraryOf(const QString &progId);
// Loads the library and calls its DllRegisterServer, as an installer does; raises EInProcError when the
// library cannot be loaded or fails.
void RegisterServer(const QString &libraryFile);
// A new object of the class registered under progId. The library stays loaded for the rest of the
// process, since its objects may outlive every caller that knows it.
std::unique_ptr<IInProcObject> CreateInProcObject(const QString &progId);
