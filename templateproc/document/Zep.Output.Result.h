#pragma once

#include "templateproc/rules/Zep.Output.Intf.h"

#include <QByteArray>

// The output of a run that hands the result document back as XML text: the output that writes files,
// prints and shows results takes its place later.
class TResultOutput : public TOutput
{
public:
    TShowError ShowError() const override { return Show; }
    void Execute(const TXMLDOMDocument &document) override;

    // The result of the last run that produced one; empty before.
    const QByteArray &Result() const { return FResult; }
    // Forgets the last result.
    void Clear() { FResult.clear(); }

    TShowError Show = seAll;

private:
    QByteArray FResult;
};
