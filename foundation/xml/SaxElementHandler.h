#pragma once

#include "foundation/xml/SaxLog.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class TSAXWriter;
class TSaxElementReader;

// The element names of one document format: its element enumeration seen through ordinals. Ordinal 0
// is the null element (no element, or a name the format does not know); TextElement is the pseudo
// element that stands for the text content of an element and has no tag.
struct TSaxNames
{
    std::function<QString(int)> Name;           // the XML name of an element
    std::function<int(const QString &)> Decode; // the element of an XML name, 0 when unknown
    int TextElement = 0;
};

enum TElemState
{
    sNone,
    sReady,
    sActive
};

// One open element on the path: its name, its state and its index among the consecutive siblings of
// the same name (from 0).
struct TElement
{
    int Name = 0;
    TElemState State = sNone;
    int Index = 0;
};

// What the format's procedure talks to about elements; the mode (writing, reading, updating) decides
// what each call means. The procedure, for each element: Start(name, index) and nothing more when
// that fails; else Equal() and, when it holds, the element's attributes (or text) and Save(); then the
// children; last Stop(name). Elements are ordinals of the format's enumeration (TSaxNames).
// At most nine levels of known elements can be open; a tenth raises ERangeError.
class TSaxElementHandler
{
public:
    using TContentHandler = std::function<void()>;
    static constexpr int MaxLevel = 9;

    TSaxElementHandler(const TSaxNames &names, TSaxStatistics &statistics);
    virtual ~TSaxElementHandler();

    void SetContentHandler(TContentHandler handler) { FContentHandler = std::move(handler); }
    // Elements left out in this pass, with everything inside them; set before the pass.
    void SetFilter(std::vector<bool> filter) { FFilter = std::move(filter); }
    bool Filtered(int name) const;
    const TSaxNames &Names() const { return FNames; }

    virtual bool Start(int name, int index) = 0;
    virtual void Stop(int name) = 0;
    virtual bool Equal() = 0;
    virtual void Save() = 0;
    virtual int Quantity(int count) = 0;
    virtual bool Quality(bool condition) = 0;
    // Whether the procedure should go into a list of children named name.
    virtual bool HandleChild(int name) { return OnPath(name, -1, FCurrent + 1); }
    // One step of a list of count items named name: starts the next item and answers its index, or
    // false when the list is done. first is true for the first step.
    virtual bool NextListItem(int name, int &index, int count, bool first) = 0;
    // The index of the element the procedure stands at.
    int Index() const { return PathAt(FCurrent).Index; }
    // Runs the procedure once from the root.
    void Run();
    // The reader, when this handler is one: the procedure's calls reach it directly (below).
    TSaxElementReader *Reader() const { return FReader; }

protected:
    // Asked several times for every element: inline.
    TElement &PathAt(int depth)
    {
        if (depth < 1 || depth > MaxLevel)
            RaiseRange();
        return FPath[static_cast<std::size_t>(depth - 1)];
    }
    const TElement &PathAt(int depth) const { return const_cast<TSaxElementHandler *>(this)->PathAt(depth); }
    void EnterLevel(int name);
    void EnterLevel(int name, int index);
    void LeaveLevel();
    // The path holds name at depth, with index unless that is negative.
    bool OnPath(int name, int index, int depth) const
    {
        if (name == 0 || depth < 1 || depth > FLevel)
            return false;
        const TElement &entry = PathAt(depth);
        return entry.Name == name && (index < 0 || index == entry.Index);
    }
    void Log(TSaxStep step, int depth)
    {
        if (TSaxLogger::Active())
            LogStep(step, depth);
    }

    const TSaxNames &FNames;
    TSaxStatistics &FStatistics;
    TContentHandler FContentHandler;
    std::vector<bool> FFilter;
    std::array<TElement, MaxLevel> FPath{};
    int FLevel = 0;
    int FCurrent = 0;
    TSaxElementReader *FReader = nullptr;

private:
    [[noreturn]] static void RaiseRange();
    void LogStep(TSaxStep step, int depth);
};

// Writes what the procedure hands over: every Start that is not filtered opens an element, Save
// writes its start tag with the attributes collected for it, Stop its end tag.
class TSaxElementWriter : public TSaxElementHandler
{
public:
    TSaxElementWriter(const TSaxNames &names, TSaxStatistics &statistics, TSAXWriter &writer);

    bool Start(int name, int index) override;
    void Stop(int name) override;
    bool Equal() override { return true; }
    void Save() override;
    int Quantity(int count) override { return count; }
    bool Quality(bool condition) override { return condition; }
    bool HandleChild(int) override { return true; }
    bool NextListItem(int name, int &index, int count, bool first) override;

protected:
    void WriteStartTag(int name);
    void WriteEndTag(int name);

    TSAXWriter &FWriter;
    TSaxStep FSaveStep = ssWrite;
};

// Reads one element per run: the parser's element is entered into the path, and the procedure runs
// from the root; its Starts succeed along the path, and Equal holds only at the element itself.
// The procedure's calls of a run are many per element read: they are defined here, and the callers
// that hold the reader (Reader()) call them directly, without the virtual dispatch.
class TSaxElementReader final : public TSaxElementHandler
{
public:
    TSaxElementReader(const TSaxNames &names, TSaxStatistics &statistics)
        : TSaxElementHandler(names, statistics)
    {
        FReader = this;
    }

    bool Start(int name, int) override
    {
        ++FStatistics.FStartCount;
        if (FSkipLevel > 0 || !OnPath(name, -1, FCurrent + 1))
            return false;
        FRootTaken = FRootTaken || FCurrent == 0;
        ++FCurrent;
        return true;
    }
    void Stop(int) override { --FCurrent; }
    bool Equal() override { return FCurrent == FLevel; }
    void Save() override { Log(ssRead, FCurrent); }
    int Quantity(int) override { return 1; }
    bool Quality(bool) override { return true; }
    // Only the first step succeeds: the item is the one the path holds at the list's depth.
    bool NextListItem(int name, int &index, int, bool first) override
    {
        if (!first || !Start(name, 0))
            return false;
        index = Index();
        return true;
    }

    // Parser side. OpenElement answers whether the element is taken: not while a subtree is skipped,
    // and an unknown or filtered element starts a skip of its whole subtree. A taken element is
    // entered into the path; Run then runs the procedure for it.
    bool OpenElement(int name);
    // Answers whether the ending element is a taken one; ends a skip otherwise.
    bool EndElement();
    // Runs the procedure for the text pseudo element under the current element.
    void RunText();
    // Completes and leaves the current element.
    void CloseElement();
    // Whether the procedure has entered the document's root element: a root of another name is never
    // started, and the document is not one of the format.
    bool RootTaken() const { return FRootTaken; }

private:
    int FSkipLevel = 0;
    bool FRootTaken = false;
};
