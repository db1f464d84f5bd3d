#pragma once

#include "templateproc/core/base/Zep.Types.h"

#include <memory>

// The evaluation context of one element of a run: the formats, the current source and output nodes,
// the tidy mode and the repetition state. A context knows its parent (not owned) and owns its chain of
// pending contexts. Freeing a context whose Error is set marks its parent's Error as well. Used by the
// thread of the run only.
class TContext
{
public:
    // With a parent: level, nodes, formats, default text and tree level are taken over from it.
    explicit TContext(TContext *parent = nullptr);
    ~TContext();
    TContext(const TContext &) = delete;
    TContext &operator=(const TContext &) = delete;

    // Prepares the root context: number format empty, text format "c", words "false"/"true", default
    // one blank, tidyNone over rangeDescOrSelf.
    void Init();
    // Takes over the context as new head of the pending chain; context becomes empty.
    void AddPending(std::unique_ptr<TContext> &context);
    void FreePending() { FPending.reset(); }

    // "[false|true]" sets the Boolean words; otherwise a text with "0" or "#" is the number format and any
    // other text the text format.
    void SetFormat(const QString &text);
    // The source node level steps outward: each step goes to the nearest ancestor with another source
    // node. Raises EZelError when there is none.
    xmlNode *OuterSource(int level) const;
    // The tidy mode that applies to the element of this context, and the one for the nodes inside it;
    // true when that mode is not tidyNone.
    bool CanTidyElement(TTidy &tidy) const;
    bool CanTidyNode(TTidy &tidy) const;

    int Level() const { return FLevel; }
    TContext *Parent() const { return FParent; }
    TContext *Pending() const { return FPending.get(); }
    TContext *Next() const { return FNext.get(); }
    // The tidy mode resolved for the element (CanTidyElement).
    TTidy Tidy() const;
    void SetTidy(TTidy tidy) { FTidy = tidy; }

    QString FormatN;
    QString FormatT;
    TBoolStrings FormatB;
    QString Default;
    xmlNode *SourceNode = nullptr;
    xmlNode *HtmlNode = nullptr;
    xmlNode *RestartNode = nullptr;
    TRange TidyRange = rangeInherited;
    TPostTidy PostTidy = poTidyNone;
    int TreeLevel = 0;
    IRule *Rule = nullptr;
    int RepeatIndex = 0;
    bool RepeatBreak = false;
    bool Error = false;

private:
    bool SetBoolFormat(const QString &text);
    // The tidy mode of the nearest ancestor whose range reaches its descendants.
    TTidy InheritedTidy() const;

    int FLevel = 0;
    TContext *FParent;
    std::unique_ptr<TContext> FPending;
    std::unique_ptr<TContext> FNext;
    TTidy FTidy = tidyNone;
};
