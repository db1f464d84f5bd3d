#pragma once

#include "templateproc/core/base/Zep.Report.Intf.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <memory>

// Renders a run log into an HTML page by a nested run: the log is the data store of a child session that
// renders no pages of its own, the page template (the built-in ones are "res://REPORT" and "res://ERROR")
// is walked over it, and the result is written to the page's target when it has one. A failure goes into
// the calling session's error log, and the answer is nullptr. The processor sets it as the session's
// RenderLog.
std::unique_ptr<TXMLDOMDocument> RenderLogPage(const TLogPage &page);
