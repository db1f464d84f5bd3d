#pragma once

#include "templateproc/rules/Zep.Output.Intf.h"

#include <QByteArray>

#include <memory>

// The output of a run that hands the result document back as XML text: the output that writes files,
// prints and shows results takes its place later. The text is written from the result document when it
// is first asked for, so a run whose result nobody reads never writes it; whoever changes the document
// after the run asks first.
class TResultOutput : public IOutput
{
public:
    TShowError ShowError() const override { return Show; }
    void Execute(const TXMLDOMDocument &document) override;

    // The result of the last run; empty when it produced none, and before.
    const QByteArray &Result();
    // Whether document is the last result, its text not written yet: whoever loads another document
    // into it hands it over first (Keep).
    bool Holds(const TXMLDOMDocument &document) const { return FDocument == &document; }
    // Takes over the last result's document, which its owner is about to replace.
    void Keep(std::unique_ptr<TXMLDOMDocument> document);
    // Forgets the last result.
    void Clear();

    TShowError Show = seAll;

private:
    QByteArray FResult;
    // The last result while its text is not written, and the document kept for it.
    const TXMLDOMDocument *FDocument = nullptr;
    std::unique_ptr<TXMLDOMDocument> FKept;
};
