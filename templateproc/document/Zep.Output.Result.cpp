/*
 * Keeps the last result as a document address until Result first turns it into text; Keep moves
 * ownership only, so that address stays valid after a hand-over.
 */
#include "templateproc/document/Zep.Output.Result.h"

#include "templateproc/core/xml/XmlUtils.Document.h"

void TResultOutput::Execute(const TXMLDOMDocument &document)
{
    Clear();
    FDocument = &document;
}

const QByteArray &TResultOutput::Result()
{
    if (FDocument) {
        FResult = FDocument->Xml();
        FDocument = nullptr;
        FKept.reset();
    }
    return FResult;
}

void TResultOutput::Keep(std::unique_ptr<TXMLDOMDocument> document)
{
    FKept = std::move(document);
}

void TResultOutput::Clear()
{
    FResult.clear();
    FDocument = nullptr;
    FKept.reset();
}
