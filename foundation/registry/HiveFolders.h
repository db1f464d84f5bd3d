#pragma once

#include <QString>

// The root keys of the registry, each in a hive file of its own folder. Class registrations are the key
// "Software\Classes" of the machine hive, or of the user hive, which foundation/com looks up first.
enum HKEY : quint32
{
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
};

// Where the keys of a root key are kept: the hive file and the key path inside it that stands for the root.
struct THiveLocation
{
    QString FileName;
    QString KeyPrefix;
};

// The user hive lies in the user's configuration folder, or in the folder named by MORV_HKCU_DIR; the
// machine hive in the first system configuration folder ($XDG_CONFIG_DIRS, else /etc/xdg), or in the
// folder named by MORV_HKLM_DIR. Looked up on every call, so that a changed environment takes effect.
THiveLocation HiveLocation(HKEY root);
