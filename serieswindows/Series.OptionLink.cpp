/*
 * Holds one process-wide pointer to an options link, initially null.
 */
#include "serieswindows/Series.OptionLink.h"

IOptionLink *OptionLinkIntf = nullptr;
