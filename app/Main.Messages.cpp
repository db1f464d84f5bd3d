/*
 * Defines the program-wide main form pointer, null at start.
 */
#include "app/Main.Messages.h"

IMainForm *MainFormIntf = nullptr;
