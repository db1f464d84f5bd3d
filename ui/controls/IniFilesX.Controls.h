#pragma once

#include "foundation/registry/IniFilesX.h"

class QWidget;

// Stores the state of an input control, or of every input control inside a container, in an ini file,
// control by control, and restores it. The key is name, or when name is empty the ini file's
// FilterName of the control's object name.
//
// A check box is stored as a Boolean word; an empty validating edit not at all; a decimal integer edit
// as integer; a real-number edit as number in the user's format; any other line edit as its text; a list
// as its current row; a combo box that offers only its list as its current index, an editable one as
// its text. A container stores its children in the section named after its key (in section itself
// when the ini file has OneSect and section is not empty); unnamed widgets and Qt's own inner widgets
// pass their children through to the section of the container around them. The radio buttons of a
// container are stored under the container's own key as the position of the last checked one (-1 for
// none). Labels and other controls are not stored.
void WriteControl(TIniFileX &ini, const QString &section, const QString &name, const QWidget &control);

// Restores what WriteControl stored; wherever the ini file has no entry, the control keeps its state,
// except an empty-capable validating edit, which becomes empty.
void ReadControl(const TIniFileX &ini, const QString &section, const QString &name, QWidget &control);
