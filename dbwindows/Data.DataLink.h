#pragma once

#include <QString>

class QWidget;

// The program's own connection dialog in place of the system's data-link dialog: the connection frame on
// the record of the connect string. True when the user confirmed; the string is then the chosen
// connection's (with its password), and unchanged otherwise.
bool PromptDataLink(QWidget *parent, QString &connectionString);
