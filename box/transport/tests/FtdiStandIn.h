#pragma once

#include "box/transport/D2XX.h"

#include <QLibrary>

#include <cstdint>

// Drives the stand-in driver library that the binding loads: the same file, so the same state.
class FtdiStandIn
{
public:
    FtdiStandIn() : m_library(QStringLiteral(MORV_FTD2XX_STANDIN))
    {
        m_library.load();
        resolve(m_reset, "StandIn_Reset");
        resolve(m_addChip, "StandIn_AddChip");
        resolve(m_fail, "StandIn_Fail");
        resolve(m_programCount, "StandIn_ProgramCount");
        resolve(m_openCount, "StandIn_OpenCount");
        resolve(m_description, "StandIn_Description");
        // Removes chips and failures left by an earlier test before the binding is pointed at the
        // library.
        m_reset();
        TD2XX::SetLibraryPath(QStringLiteral(MORV_FTD2XX_STANDIN));
    }
    ~FtdiStandIn()
    {
        m_reset();
        TD2XX::FreeInstance();
    }

    void AddChip(uint32_t type, uint32_t locId, const char *serial, const char *description)
    {
        m_addChip(type, locId, serial, description);
    }
    // The next call of the entry point answers with this status.
    void Fail(const char *entry, uint32_t status) { m_fail(entry, status); }
    int ProgramCount() { return m_programCount(); }
    int OpenCount() { return m_openCount(); }
    QByteArray Description(int index) { return m_description(index); }

private:
    // The function type comes from the member passed in and is not checked against the library, so
    // the member declarations must match the exports. A name that is not found leaves a null
    // pointer.
    template <typename F>
    void resolve(F &f, const char *name)
    {
        f = reinterpret_cast<F>(m_library.resolve(name));
    }

    QLibrary m_library;
    void (*m_reset)() = nullptr;
    void (*m_addChip)(uint32_t, uint32_t, const char *, const char *) = nullptr;
    void (*m_fail)(const char *, uint32_t) = nullptr;
    int (*m_programCount)() = nullptr;
    int (*m_openCount)() = nullptr;
    const char *(*m_description)(int) = nullptr;
};
