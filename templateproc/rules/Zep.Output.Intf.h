#pragma once

#include "foundation/base/StreamToText.h"
#include "templateproc/core/base/Zep.Types.h"

class TXMLDOMDocument;

// What a run needs of its output: whether errors are shown in place, keeping the template before the
// walk changes it, and taking the result. The output itself (writing, printing, showing the result)
// implements it; the walk alone asks only ShowError.
class IOutput
{
public:
    virtual ~IOutput() = default;
    virtual TShowError ShowError() const = 0;
    // Called before the walk, while the document still holds the template.
    virtual void SaveTemplate(const TXMLDOMDocument &) {}
    // The encoding of the template, which the result is written in.
    virtual void SetEncoding(TTextEncoding) {}
    // Takes the result of a run that produced one.
    virtual void Execute(const TXMLDOMDocument &) {}
};
