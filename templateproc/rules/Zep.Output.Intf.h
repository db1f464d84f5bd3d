#pragma once

#include "foundation/base/StreamToText.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/media/Zep.Media.h"

#include <QStringList>

class TXMLDOMDocument;

// What a run needs of its output: whether errors are shown in place, keeping the template before the
// walk changes it, taking the result, and what the rules ask of it (further file names of the result,
// provided media saved beside it and the links to them, whether files are written). The output itself
// (writing, printing, showing the result) implements it; an output that keeps only the result answers
// as one that writes no files.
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
    // Further file names the result is saved as.
    virtual QStringList &ExportList() { return FExportList; }
    // Saves a provided medium beside the result when the output writes files.
    virtual void SaveMedium(TMedium &, const QString &) {}
    // The text an element that refers to the medium gets.
    virtual QString GetLink(const TMedium *target) { return target ? target->Name() : QString(); }
    // Whether the output writes files; nested runs take it over.
    virtual TCreateFiles CreateFilesMode() const { return cfAuto; }

private:
    QStringList FExportList;
};
