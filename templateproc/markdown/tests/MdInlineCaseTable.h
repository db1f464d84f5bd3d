#pragma once

#include "templateproc/markdown/tests/MdInlineFixture.h"

#include <QString>

#include <vector>

namespace Markdown::Testing {

// A source and the content of the "body" it must give.
struct TInlineCase
{
    QString Source;
    QString Expected;
};

// Renders every case; a failure names its source.
class InlineCases : public InlineFixture
{
protected:
    void ExpectAll(const std::vector<TInlineCase> &Cases);
};

} // namespace Markdown::Testing
