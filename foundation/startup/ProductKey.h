#pragma once

#include <QString>

// The program's key below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE: "Software\Quarnetix\Morvellant".
QString ProductKey();
