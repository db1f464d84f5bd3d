#pragma once

#include <QString>

#include <functional>
#include <memory>

// The link to the notebook application: notebook hierarchies and page XML by object id. The notebook
// application exists only on another platform; here a link is made by the factory installed with
// SetLinkFactory, and without one creating a link fails as creating the application's automation object
// fails where it is not installed.
namespace OneNote {

// Hierarchy scopes of the notebook application.
enum THierarchyScope
{
    hsSelf = 0,
    hsChildren = 1,
    hsNotebooks = 2,
    hsSections = 3,
    hsPages = 4,
};

class TOneNote
{
public:
    virtual ~TOneNote() = default;
    // The hierarchy below the object (all notebooks for an empty id) down to the scope, as XML text.
    virtual QString GetHierarchy(const QString &nodeId, THierarchyScope scope) = 0;
    // The XML of a page; info 1 asks for binary data as well.
    virtual QString GetPageContent(const QString &pageId, int info) = 0;
    // The namespace URI of the XML the application answers in.
    virtual QString NameSpace() const = 0;
    static QString NamePrefix() { return QStringLiteral("one"); }
};

using TLinkFactory = std::function<std::unique_ptr<TOneNote>()>;

// Installs the factory of links for the whole process; an empty one restores the default.
void SetLinkFactory(TLinkFactory factory);
// A new link; raises EZelError "Klasse nicht registriert" when the application is not there.
std::unique_ptr<TOneNote> CreateLink();

} // namespace OneNote
