/*
 * Gives the neutral answers that generators override: no element class, no start or stop
 * characters, no paragraph interruption.
 */
#include "templateproc/markdown/Md.Generator.Detection.h"

namespace Markdown {

QString TGenerator_F::ElementClass() const
{
    return QString();
}

void TGenerator_F::Start(const QString &)
{}

TCharSet TGenerator_F::StartChars() const
{
    return TCharSet();
}

TCharSet TGenerator_F::StoppChars() const
{
    return TCharSet();
}

bool TGenerator_F::CanDetect(int &, TElement *)
{
    return false;
}

// True is the cautious answer: a run of text stops here instead of stepping over possible markup.
bool TGenerator_F::MayOpenAt(int, TElement *)
{
    return true;
}

} // namespace Markdown
