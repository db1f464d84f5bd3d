/*
 * Records the files a run writes as elements below one site element, and places the sites of
 * nested runs inside that same element, so the tree mirrors the nesting of the runs.
 */
#include "templateproc/core/session/Zep.Report.SessionLog.h"

#include <libxml/tree.h>

namespace ZepReport {

TSessionLog::TSessionLog(ILogOwner &session, bool independent)
    : TSiteLog(session, QStringLiteral("SESSION")), FIndependent(independent)
{
    FSite = AppendElement(EnsureRoot("session", QStringLiteral("zep.session")), "site");
}

TLogStore &TSessionLog::Store()
{
    TLogStore &store = ZelSession().SessionStore();
    if (!FIndependent)
        store.Clear();
    return store;
}

void TSessionLog::Include(const TXMLDOMDocument &other)
{
    const xmlNode *otherRoot = other.DocumentElement();
    if (!otherRoot || !otherRoot->children)
        return;
    Reset();
    // The first child of the other root is the site its constructor appended; sites of deeper runs
    // already lie inside it, so one recursive copy takes them all.
    xmlNode *copy = xmlDocCopyNode(otherRoot->children, FDoc->Doc(), 1);
    if (!copy)
        throw std::bad_alloc();
    xmlAddChild(FSite, copy);
}

void TSessionLog::Add(const QString &fileName)
{
    Reset();
    SetAttribute(AppendElement(FSite, "item"), QStringLiteral("path"), QString(), fileName);
}

} // namespace ZepReport
