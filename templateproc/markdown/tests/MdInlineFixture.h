#pragma once

#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Generator.Block.h"
#include "templateproc/markdown/Md.Registry.h"
#include "templateproc/markdown/Md.Session.Main.h"
#include "templateproc/markdown/Md.Statistics.h"

#include "foundation/base/TimeLogging.h"
#include "foundation/registry/tests/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Markdown::Testing {

// The whole source as one run of inline content, ended only by the end of the source; its range ends
// where only blanks and tabs are left on a line, as a paragraph's does.
class TInlineRootGenerator : public TSectionGenerator
{
public:
    TInlineRootGenerator() { FOwnsRangeEnd = true; }
    TGeneratorFlags Flags() const override;
    TCharSet Delimiter(TElement *Element) override;
    bool CheckRangeBegin(int &Cursor, TElement *Element) override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    bool IsBlockEnd(int Cursor, TElement *Element) override;

protected:
    bool RangeEnd(int &Cursor, TElement *Element) override;
};

// A main session with the real inline generators that parses a source into a "body" element with the
// root generator above, resolves it, and writes it without XML declaration.
class InlineFixture : public ::testing::Test
{
protected:
    InlineFixture();
    ~InlineFixture() override;

    // The XHTML of the source: "<body>...</body>".
    QString Render(const QString &Source);
    // Parses and resolves; the body stays with the session until the next parse.
    TElement *Parse(const QString &Source);
    QString Build(const TElement *Body) const;

    // Definitions as the definition generators enter them; kept by the fixture.
    void DefineLink(const QString &Name, const QString &Url, const QString &Title = QString());
    void DefineAbbr(const QString &Name, const QString &Expansion);
    // A macro whose body is one text.
    void DefineMacro(const QString &Name, const QString &Text);

    TStatistics FStatistics;
    std::unique_ptr<TStopwatch> FStopwatch;
    TInlineRootGenerator FRoot;
    std::vector<std::unique_ptr<TElement>> FDefinitions;
    TMainSession FSession{std::make_unique<TFinders>()};
};

} // namespace Markdown::Testing
