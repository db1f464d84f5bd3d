#include "templateproc/markdown/Md.Registry.h"

#include "templateproc/markdown/Md.Attrib.Blocks.h"
#include "templateproc/markdown/Md.Attrib.Single.h"
#include "templateproc/markdown/Md.Block.Body.h"
#include "templateproc/markdown/Md.Block.Code.h"
#include "templateproc/markdown/Md.Block.Detectors.h"
#include "templateproc/markdown/Md.Block.Heading.h"
#include "templateproc/markdown/Md.Block.List.h"
#include "templateproc/markdown/Md.Block.Paragraph.h"
#include "templateproc/markdown/Md.Block.Quote.h"
#include "templateproc/markdown/Md.Block.Rule.h"
#include "templateproc/markdown/Md.Definition.Block.h"
#include "templateproc/markdown/Md.Definition.Line.h"
#include "templateproc/markdown/Md.Inline.Text.h"
#include "templateproc/markdown/Md.Macros.h"
#include "templateproc/markdown/Md.Table.Flat.h"
#include "templateproc/markdown/Md.Table.Grid.h"

namespace Markdown {

// The order decides which block wins where several could start on a line; the paragraph, which takes
// every line, comes last.
TBlockGenerators::TBlockGenerators()
{
    Add(new TBreakDetector);
    Add(new TAtxHeadGenerator);
    Add(new TSetexHeadGenerator);
    Add(new TSetexHeadGenerator2);
    Add(new THorRuleGenerator);
    Add(new TListGenerator);
    Add(new TNumListGenerator);
    Add(new TFlatTableGenerator);
    Add(new TGridTableGenerator);
    // Never offered as blocks (they are delegated), but a cell marker line ends a paragraph.
    Add(new TFlatCellGenerator);
    Add(new TGridCellGenerator);
    Add(new TPreCodeGenerator);
    Add(new TPreFencedGenerator);
    Add(new TBlockQuoteGenerator);
    Add(new TBlockMacroGenerator);
    Add(new TDefineFootGenerator);
    Add(new TDefineLinkGenerator);
    Add(new TDefineAbbrGenerator);
    Add(new TDefineMacroGenerator);
    Add(new TParagrahGenerator);
}

TBlockCodeGenerators::TBlockCodeGenerators()
{
    Add(new TTextRunGenerator);
}

TAttributeGenerators::TAttributeGenerators()
{
    Add(new TIdAttribGenerator);
    Add(new TClassAttribGenerator);
    Add(new TAnyAttribGenerator);
    Add(new TCmdAttribGenerator);
}

// Taken by class by the list, table, row and "pre" generators.
TDelegateGenerators::TDelegateGenerators()
{
    Add(new TListItemGenerator);
    Add(new TNumListItemGenerator);
    Add(new TFlatCellGenerator);
    Add(new TFlatRowGenerator);
    Add(new TGridCellGenerator);
    Add(new TGridRowGenerator);
    Add(new TBlockCodeGenerator);
    Add(new TFencedCodeGenerator);
}

void CreateBlockExtras(TFinders &Finders)
{
    Finders.AttribsDetectGenerator = std::make_unique<TAttribsDetectGenerator>();
    Finders.BodyGenerator = std::make_unique<TBodyGenerator>();
}

TGenerator_F *CreateMacroGenerator()
{
    return new TMacroGenerator;
}

} // namespace Markdown
