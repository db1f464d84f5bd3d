/*
 * Sets up an older box for the debugger tests, and the symbol description they read. The rig
 * stores version 71 and the access code before a model exists, Open then waits until the form is
 * told the box is online, and the destructor closes that model. EmbeddedSymbols names its firmware
 * folder in the registry before Entry sets the build.
 */
#include "servicetools/tests/DebugRig.h"

#include "box/drivers/Sensor.AccessCode.h"
#include "box/service/Sensor.Service.h"
#include "foundation/registry/Registry.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

void DebugForm::ShowError(const std::exception_ptr &error)
{
    Errors.push_back(ExceptionMessage(*ExceptionOf(error)));
}

void DebugForm::ProcessMessages()
{
    QCoreApplication::processEvents();
}

DebugRig::DebugRig()
{
    rig.older->SetVersion(71);
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(AccessCodeKey(), true))
        reg.WriteString(AccessCodeValue(), QStringLiteral("Zq7-Hx2#Lm9!pR4"));
}

DebugRig::~DebugRig()
{
    if (m_model)
        m_model->Close();
}

void DebugRig::WaitOnline()
{
    // Announcing the model comes first; the wait ends when SensorConnected sets the form's Online
    // flag.
    TSensorServer::Current().FormReady(*m_model);
    ASSERT_TRUE(WaitFor([this] { return form.Online; }));
}

bool DebugRig::Settle()
{
    return WaitFor([this] { return m_model->PendingTasks() == 0; });
}

EmbeddedSymbols::EmbeddedSymbols()
{
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Debug"), true))
        reg.WriteString(QStringLiteral("Firmware"), firmware.path());
}

const TType &EmbeddedSymbols::Entry()
{
    // The build is set before the symbol table is searched.
    symbols.SetBuild(71);
    const TSymbol *toc = symbols.Table()->FindByName(QStringLiteral("Toc"), devRAM);
    return *toc->TypeDef()->TypeList().front()->RefType();
}
