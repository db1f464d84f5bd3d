#pragma once

#include <QString>

class TDomDocument;

// One run of an HTML template over its data document.
struct TTemplateJob
{
    QString Template;
    const TDomDocument *Data = nullptr;
    // The file the document goes to; empty while none was chosen.
    QString Target;
    // Writes the document to Target; without it the document is only made for showing.
    bool CreateFiles = false;
};

// The template processor as the certificate window reaches it: one call that turns a template and its
// data into an HTML document. Main thread only.
class ITemplateRun
{
public:
    virtual ~ITemplateRun() = default;
    // The HTML document; raises the processor's error when the template cannot be run.
    virtual QString Run(const TTemplateJob &job) = 0;
};

// The processor of the running program, nullptr while the program has none; the caller of the setter
// keeps the object alive until it sets another one.
ITemplateRun *TemplateRun();
void SetTemplateRun(ITemplateRun *run);
