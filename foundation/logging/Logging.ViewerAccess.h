#pragma once

#include <QByteArray>
#include <QString>

// Which log viewers a log may be sent to. A viewer on this machine always may; one on another machine
// only when the user's settings allow it and it proves the key of the settings (Logging.Handshake.h).
// The settings live in HKCU "Software\Quarnetix\Morvellant\Debug\LogViewer", set by hand like the
// automatic logging beside them: "Network" (DWORD 0 or 1, default 0) lets viewers on other machines in,
// "Key" (string) is the key they share with this program. The key guards against the network only: a
// viewer on this machine needs none.
struct TLogViewerAccess
{
    bool Network = false;
    QByteArray Key;

    // Without a key no viewer on another machine could prove anything, so none is let in.
    bool AdmitsOtherMachines() const { return Network && !Key.isEmpty(); }
};

// The key below HKCU and the value names of the settings.
QString LogViewerAccessKey();
QString LogViewerNetworkValue();
QString LogViewerKeyValue();

// The settings as they are now; a missing key or value gives its default. The key is taken as UTF-8.
TLogViewerAccess ReadLogViewerAccess();
