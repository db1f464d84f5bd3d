#pragma once

#include <QByteArray>
#include <QString>

// The code that the older box's firmware checks before it allows direct access to its memory. The code
// is the maker's, not the program's: the installation keeps it in the value "Zugangscode" of HKCU
// "Software\Quarnetix\Morvellant\OTR2", and the program carries no value of its own.

// The key below HKCU and the value name of the setting.
QString AccessCodeKey();
QString AccessCodeValue();

// The code as the firmware takes it: 15 ASCII characters. Read anew on every call, so that a code set
// while the program runs is used at once. A missing or malformed setting raises ESensor with a German
// message that names the setting.
QByteArray FirmwareAccessCode();
