#include "templateproc/document/Zep.Output.Result.h"

#include "templateproc/core/xml/XmlUtils.Document.h"

void TResultOutput::Execute(const TXMLDOMDocument &document)
{
    FResult = document.Xml();
}
