#pragma once

#include "foundation/xml/XmlDom.h"
#include "templateproc/core/base/Zep.Types.h"

#include <functional>
#include <vector>

class TContext;
class TInclude;
class IOutput;
class TSession;
class TSource;
class TXMLDOMDocument;

// The state that every rule of one document run shares: the template document transformed in place, the
// data store, the include documents, the session, the output, the stop state and the walk's callbacks,
// which the cycle sets so that rules can walk an element again. Used by the thread of the run only.
class TShuttle
{
public:
    using THandleContext2 = std::function<void(TContext &context, xmlNode *restartNode)>;
    using THandleContext = std::function<void(TContext &context)>;
    using TResetTimer = std::function<void()>;
    // Runs the rule element at once on the element of the context (a rule copied to an element the walk
    // has already passed).
    using THandleRule = std::function<void(TContext &context, xmlNode *ruleNode)>;

    // Call inside an exception handler only: logs the error being handled, marks the context as failed
    // and, when the output shows errors, writes the message into the nearest output element.
    void HandleException(TContext &context);
    // Unlinks the node from the template (withWhitespace: with the indentation in front of it) and keeps
    // it until the run ends, because rules of the element being processed may still hold nodes inside
    // it. A node without parent raises EXmlDom.
    void Discard(xmlNode *node, bool withWhitespace = false);
    // Discard of every child of the node.
    void DiscardChildren(xmlNode *node);

    TXMLDOMDocument *Doc = nullptr;
    TSource *Source = nullptr;
    TInclude *Include = nullptr;
    TSession *Session = nullptr;
    IOutput *Output = nullptr;
    TStop Stop = TStop::sNone;
    THandleContext2 HandleNode;
    THandleContext RemoveZelNodes;
    TResetTimer ResetTimer;
    THandleRule RunRule;

private:
    std::vector<TXmlNodePtr> FDiscarded;
};
