/*
 * Frees and replaces the body a session owns, which needs the complete TElement included here.
 */
#include "templateproc/markdown/Md.Session.h"

#include "templateproc/markdown/Md.Element.h"

namespace Markdown {

TSession::~TSession() = default;

void TSession::Clear()
{
    TSession_::Clear();
    FBody.reset();
    InlineUnwindEnd = 0;
}

void TSession::SetBody(TElement *Body)
{
    FBody.reset(Body);
}

} // namespace Markdown
