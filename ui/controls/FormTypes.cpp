/*
 * Defines the global form manager interface pointer, which starts as null.
 */
#include "ui/controls/FormTypes.h"

IFormManager *FormManagerIntf = nullptr;
