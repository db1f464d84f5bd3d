#pragma once

#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/xml/Zep.Base.h"

#include <QString>

#include <memory>

// The fragments templates take from elsewhere: the top-level content of every include document, in the
// order of loading, below the root element "include" (in the template language's namespace) of one
// document. Include files are found in the session's include folder.
class TInclude : public TZelBase
{
public:
    explicit TInclude(TSession &session)
        : TZelBase(session, QLatin1String(XhtmlNamespace)), FZelSession(session)
    {}

    // An XHTML node of the include document.
    xmlNode *CreateNode(int nodeType, const QString &name) override;
    // The include document, built on first use.
    TXMLDOMDocument &Document();
    // The document of the file in the include folder; nothing for an empty name.
    std::unique_ptr<TXMLDOMDocument> DoLoad(const QString &fileName);
    // Adds an include given as XML file name, XML text, or the name of a file in the include folder that
    // holds XML.
    void Load(const QString &value);

private:
    void AddContent(TXMLDOMDocument &document);

    TSession &FZelSession;
};
