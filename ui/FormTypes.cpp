/*
 * Defines the shared form manager pointer, null until something assigns it.
 */
#include "ui/FormTypes.h"

IFormManager *FormManagerIntf = nullptr;
