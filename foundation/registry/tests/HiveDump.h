#pragma once

#include "foundation/registry/HiveFolders.h"

#include <QStringList>

// The content of a root key as lines "Key\Path" and "Key\Path:Name=type:value", keys in hive order, for
// tests that check what a write left behind. Strings show as text, DWORD and QWORD as decimal numbers,
// everything else as hex bytes; the default value shows with the name "@".
QStringList DumpHive(HKEY root, const QString &below = QString());
