/*
 * Holds two shared interface pointers, null until something sets them.
 */
#include "app/main/Main.Messages.h"

IMainForm *MainFormIntf = nullptr;
IMainUpdate *MainUpdateIntf = nullptr;
