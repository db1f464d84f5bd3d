#pragma once

#include "foundation/base/HResult.h"

#include <QUuid>

#include <memory>

// The binary contract of an in-process class: a shared library exports the C functions below, the
// class is registered under its program identifier for the machine or for one user, and a program
// creates its objects only through that registration (InProc.Registry). Nothing a library hands out throws:
// results are HRESULTs, creation failures a null pointer.

// An object of an in-process class. It is deleted through this interface, whose destructor runs the
// library's own code.
class IInProcObject
{
public:
    virtual ~IInProcObject() = default;
    // The object's interface of that identifier, owned by the object; nullptr when it has none.
    virtual void *QueryInterface(const QUuid &iid) = 0;
};

// Makes the objects of one class.
class IClassFactory
{
public:
    // A new object; nullptr when it could not be made.
    virtual std::unique_ptr<IInProcObject> CreateInstance() noexcept = 0;

protected:
    ~IClassFactory() = default;
};

// The exports of a library. DllGetClassObject answers the library's factory of the class (its
// identifier in braces), which lives as long as the library; nullptr for a class it does not serve.
// DllRegisterServer writes the registrations of its classes with the library's own file; DllUnregisterServer
// removes them.
extern "C" {
using TDllGetClassObject = IClassFactory *(*)(const char *clsid);
using TDllRegisterServer = HRESULT (*)();
}
