/*
 * Keeps the path of open elements and moves the procedure along it, for writing and for reading.
 * FLevel is the depth of the path, FCurrent the depth the procedure has reached. The writer moves
 * both together in Start and Stop. In the reader the parser side moves FLevel, and each Run sets
 * FCurrent back to 0, from where successful Starts climb the path again.
 */
#include "foundation/xml/SaxElementHandler.h"

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxWriter.h"

TSaxElementHandler::TSaxElementHandler(const TSaxNames &names, TSaxStatistics &statistics)
    : FNames(names), FStatistics(statistics)
{}

TSaxElementHandler::~TSaxElementHandler() = default;

bool TSaxElementHandler::Filtered(int name) const
{
    // Names beyond the end of the filter count as not filtered, so an empty filter leaves nothing
    // out.
    return name >= 0 && static_cast<std::size_t>(name) < FFilter.size() &&
           FFilter[static_cast<std::size_t>(name)];
}

void TSaxElementHandler::RaiseRange()
{
    throw ERangeError();
}

// A sibling of the same name as the previous one at that depth counts on from its index.
void TSaxElementHandler::EnterLevel(int name)
{
    // PathAt raises before FLevel changes when the path is full. Siblings a, a, b, a get the
    // indices 0, 1, 0, 0.
    TElement &entry = PathAt(FLevel + 1);
    if (entry.Name == name && name != 0)
        ++entry.Index;
    else
        entry = TElement{name, sNone, 0};
    ++FLevel;
}

void TSaxElementHandler::EnterLevel(int name, int index)
{
    PathAt(FLevel + 1) = TElement{name, sNone, index};
    ++FLevel;
}

// The entry of the level left stays, so that a following sibling of the same name counts on; the
// entry below it (its children's) is cleared.
void TSaxElementHandler::LeaveLevel()
{
    // Without this, the first child of the next element could count on from the last child of this
    // one. FPath counts from 0, so this is the entry of depth FLevel + 1, which does not exist at
    // MaxLevel.
    if (FLevel < MaxLevel)
        FPath[static_cast<std::size_t>(FLevel)] = TElement{};
    --FLevel;
}

void TSaxElementHandler::Run()
{
    ++FStatistics.FRunCount;
    FCurrent = 0;
    if (FContentHandler)
        FContentHandler();
}

void TSaxElementHandler::LogStep(TSaxStep step, int depth)
{
    const TElement &entry = PathAt(depth);
    FStatistics.Untimed([&] { TSaxLogger::Log(step, FNames.Name(entry.Name), depth, entry.Index); });
}

// Writing

TSaxElementWriter::TSaxElementWriter(const TSaxNames &names, TSaxStatistics &statistics, TSAXWriter &writer)
    : TSaxElementHandler(names, statistics), FWriter(writer)
{}

bool TSaxElementWriter::Start(int name, int)
{
    ++FStatistics.FStartCount;
    if (name == 0 || Filtered(name))
        return false;
    ++FCurrent;
    EnterLevel(name);
    return true;
}

void TSaxElementWriter::Stop(int name)
{
    TElement &entry = PathAt(FCurrent);
    // Only a saved element has a start tag to close. The state is reset because a following
    // sibling of the same name reuses the entry, and without its own Save it must get no end tag.
    if (entry.State == sActive) {
        WriteEndTag(name);
        entry.State = sReady;
        ++FStatistics.FElemCount;
    }
    --FCurrent;
    LeaveLevel();
}

void TSaxElementWriter::Save()
{
    TElement &entry = PathAt(FCurrent);
    WriteStartTag(entry.Name);
    Log(FSaveStep, FCurrent);
    entry.State = sActive;
}

bool TSaxElementWriter::NextListItem(int name, int &index, int count, bool)
{
    // The index is raised before the test: with count 3 the list ends when it reaches 3. A
    // filtered name ends the list too.
    if (++index >= count || !Start(name, index))
        return false;
    index = Index();
    return true;
}

void TSaxElementWriter::WriteStartTag(int name)
{
    if (name != FNames.TextElement)
        FWriter.StartElement(FNames.Name(name));
}

void TSaxElementWriter::WriteEndTag(int name)
{
    if (name != FNames.TextElement)
        FWriter.EndElement(FNames.Name(name));
}

// Reading

bool TSaxElementReader::OpenElement(int name)
{
    if (FSkipLevel > 0) {
        // Counts the depth inside the skipped subtree so that only the matching end finishes it:
        // an unknown element with one child goes 1, 2, 1, 0.
        ++FSkipLevel;
        return false;
    }
    if (name == 0 || Filtered(name)) {
        FSkipLevel = 1;
        return false;
    }
    EnterLevel(name);
    PathAt(FLevel).State = sReady;
    Log(ssOpen, FLevel);
    return true;
}

bool TSaxElementReader::EndElement()
{
    if (FSkipLevel == 0)
        return true;
    --FSkipLevel;
    return false;
}

void TSaxElementReader::RunText()
{
    // The text takes a level of its own, so text in an element at the ninth level raises the range
    // error.
    EnterLevel(FNames.TextElement);
    Run();
    ++FStatistics.FElemCount;
    LeaveLevel();
}

void TSaxElementReader::CloseElement()
{
    ++FStatistics.FElemCount;
    // Logged before leaving, while FLevel still points at this element's entry.
    Log(ssClose, FLevel);
    LeaveLevel();
}
