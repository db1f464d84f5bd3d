/*
 * Turns the parser's events into a tree that an update can match against and copy from. FOpen is
 * the stack of open elements with the document at its bottom: text gathers in the top entry until
 * a tag or an instruction ends the run. Known elements join their text into one string, verbatim
 * ones keep it among their items, which is what WriteTo relies on.
 */
#include "foundation/xml/SaxSourceTree.h"

#include "foundation/xml/SaxTextHandler.h"
#include "foundation/xml/SaxWriter.h"

void TSaxSourceNode::WriteTo(TSAXWriter &writer) const
{
    switch (Kind) {
    case kText:
        writer.Characters(Text);
        return;
    case kInstruction:
        writer.ProcessingInstruction(Name, Text);
        return;
    case kElement:
        break;
    }
    // StartElement writes the attributes it finds in the writer and clears them, so they are set
    // anew for every element.
    writer.Attributes() = Attributes;
    writer.StartElement(Name);
    for (const TSaxSourceNode &item : Items)
        item.WriteTo(writer);
    writer.EndElement(Name);
}

TSaxSourceTree::TSaxSourceTree(const TSaxElementHandler &elements) : FElements(elements)
{
    FDocument.Verbatim = true; // what stands beside the root element is kept as it is
    FOpen.push_back({&FDocument, QString(), 0, 0});
}

void TSaxSourceTree::EndTextRun()
{
    TOpen &open = FOpen.back();
    if (open.text.trimmed().isEmpty()) {
        open.text.clear();
        return;
    }
    if (open.node->Verbatim) {
        TSaxSourceNode run;
        run.Kind = TSaxSourceNode::kText;
        run.Text = open.text;
        open.node->Items.push_back(std::move(run));
    } else {
        // The runs of a known element lose their place among its children: "ab", a child and "cd"
        // give "abcd".
        open.node->Text += open.text;
    }
    open.text.clear();
}

void TSaxSourceTree::startElement(const QString &qName, const TSAXAttributes &attributes)
{
    CutIndentation(FOpen.back().text);
    EndTextRun();
    TOpen &parent = FOpen.back();
    TSaxSourceNode node;
    node.Name = qName;
    node.Attributes = attributes;
    // The root's parent is the document, which is verbatim only for what stands beside the root.
    const bool insideVerbatim = parent.node != &FDocument && parent.node->Verbatim;
    if (!insideVerbatim)
        node.Element = FElements.Names().Decode(qName);
    node.Verbatim = insideVerbatim || node.Element == 0 || FElements.Filtered(node.Element);
    if (!node.Verbatim) {
        // Another known sibling restarts the count, a verbatim one does not: a, a, b, a get 0, 1,
        // 0, 0.
        node.Index = parent.lastKnown == node.Element ? parent.lastIndex + 1 : 0;
        parent.lastKnown = node.Element;
        parent.lastIndex = node.Index;
    }
    parent.node->Items.push_back(std::move(node));
    // The pointer into Items stays valid because the parent gets no further item until this
    // element is popped.
    FOpen.push_back({&parent.node->Items.back(), QString(), 0, 0});
}

void TSaxSourceTree::endElement(const QString &)
{
    EndTextRun();
    FOpen.pop_back();
}

void TSaxSourceTree::characters(const QString &chars)
{
    FOpen.back().text += chars;
}

void TSaxSourceTree::processingInstruction(const QString &target, const QString &data)
{
    EndTextRun();
    TSaxSourceNode instruction;
    instruction.Kind = TSaxSourceNode::kInstruction;
    instruction.Name = target;
    instruction.Text = data;
    FOpen.back().node->Items.push_back(std::move(instruction));
}
