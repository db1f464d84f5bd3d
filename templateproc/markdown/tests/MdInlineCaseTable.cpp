/*
 * Compares rendered inline sources with their expected body content, one case after another.
 */
#include "templateproc/markdown/tests/MdInlineCaseTable.h"

namespace Markdown::Testing {

void InlineCases::ExpectAll(const std::vector<TInlineCase> &Cases)
{
    for (const TInlineCase &c : Cases) {
        SCOPED_TRACE(c.Source.toStdString());
        // A mismatch is recorded without stopping the remaining cases.
        EXPECT_EQ(Render(c.Source), QStringLiteral("<body>") + c.Expected + QStringLiteral("</body>"));
    }
}

} // namespace Markdown::Testing
