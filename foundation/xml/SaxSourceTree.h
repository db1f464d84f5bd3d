#pragma once

#include "foundation/xml/SaxElementHandler.h"
#include "foundation/xml/SaxHandlers.h"

#include <vector>

class TSAXWriter;

// One item of a document read for an update: an element, a run of text or a processing instruction.
// Known elements (Element > 0) are matched with what the procedure writes; verbatim ones (unknown
// names, filtered elements and everything inside them) are copied as they were.
struct TSaxSourceNode
{
    enum TKind
    {
        kElement,
        kText,
        kInstruction
    };

    TKind Kind = kElement;
    QString Name; // qualified name, or the target of an instruction
    QString Text; // a text run, the data of an instruction, or the text of a known element
    TSAXAttributes Attributes;
    int Element = 0;
    int Index = 0; // among the consecutive known siblings of the same name, as the reader counts
    bool Verbatim = false;
    bool Matched = false;
    std::vector<TSaxSourceNode> Items;

    // Writes the item and everything inside it unchanged (apart from blank runs between tags).
    void WriteTo(TSAXWriter &writer) const;
};

// Reads the source of an update into the tree of its items. Blank text runs are dropped, the writer
// indents on its own; other runs are kept whole.
class TSaxSourceTree : public TVBSAXContentHandler
{
public:
    TSaxSourceTree(const TSaxElementHandler &elements);

    TSaxSourceNode &Document() { return FDocument; }

    void startElement(const QString &qName, const TSAXAttributes &attributes) override;
    void endElement(const QString &qName) override;
    void characters(const QString &chars) override;
    void processingInstruction(const QString &target, const QString &data) override;

private:
    struct TOpen
    {
        TSaxSourceNode *node;
        QString text;  // the text run being collected
        int lastKnown; // the last known child element and its index, for the sibling count
        int lastIndex;
    };
    void EndTextRun();

    const TSaxElementHandler &FElements;
    TSaxSourceNode FDocument;
    std::vector<TOpen> FOpen;
};
