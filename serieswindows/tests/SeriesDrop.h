#pragma once

#include <QStringList>

class QWidget;

// Drags the files onto target as a file manager does (URLs) and drops them; true when both the drag and
// the drop were taken.
bool Drop(QWidget &target, const QStringList &files);
