#pragma once

#include "templateproc/core/session/Zep.Paths.h"
#include "templateproc/core/xml/Zep.Base.h"

#include <QString>

#include <memory>

class QObject;
class TProvider;
class TXMLDOMDocument;

// What the run logs need of the session that owns them: the stores that name their files, templates and
// browser controls, the report folder, where the run stands, the media for the catalog, and the rendering
// of their HTML pages. The session implements it; the logs know no more of it.
class ILogOwner : public IBaseSession
{
public:
    virtual TLogStore &ReportStore() = 0;
    virtual TLogStore &ErrorStore() = 0;
    virtual TLogStore &CatalogStore() = 0;
    virtual TLogStore &SessionStore() = 0;
    virtual TOutputPath &ReportPath() = 0;
    // The depth of the run: 0 for the outermost one, one more for each nested transformation.
    virtual int RunLevel() const = 0;
    // How long the last run took, in milliseconds.
    virtual quint64 RunTime() const = 0;
    // The media of the run; HasProvider tells whether any were made, Provider makes them when missing.
    virtual bool HasProvider() const = 0;
    virtual std::shared_ptr<TProvider> Provider() = 0;
    // Whether logs render HTML pages: not in a run that renders a log's page itself, nor without a renderer.
    virtual bool RendersLogPages() const = 0;
    // The log rendered into an HTML page by a nested run with the template (a file, resource name or URL),
    // written to target when that is not empty, at that session level, and shown in browser when that is
    // not null; nullptr when it cannot be rendered. Asked only where RendersLogPages.
    virtual std::unique_ptr<TXMLDOMDocument> RenderLogPage(const TXMLDOMDocument &log,
                                                           const QString &templateName, const QString &target,
                                                           int level, QObject *browser) = 0;

protected:
    ~ILogOwner() = default;
};
