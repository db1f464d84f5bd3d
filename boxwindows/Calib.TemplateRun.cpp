/*
 * Holds the one pointer that TemplateRun returns and SetTemplateRun replaces.
 */
#include "boxwindows/Calib.TemplateRun.h"

namespace {
ITemplateRun *current = nullptr;
} // namespace

ITemplateRun *TemplateRun()
{
    return current;
}

void SetTemplateRun(ITemplateRun *run)
{
    current = run;
}
