/*
 * Rewrites a document by reading it into a tree, running the procedure once and merging what it
 * writes with that tree. FCursors follows the open elements: Start pushes the source element it
 * matched, or an empty cursor, and Stop copies that element's remaining verbatim items before
 * popping it. A matched element's attributes are loaded into the writer first, so the procedure's
 * values change the old ones. SetSource has to come before Run, and Finish after it.
 */
#include "foundation/xml/SaxUpdater.h"

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxError.h"
#include "foundation/xml/SaxSaveFile.h"

#include <QCoreApplication>
#include <QFile>

// Attributes

void TSaxAttributeUpdater::SetSource(const TSAXAttributes *source)
{
    FWriter.ClearAttributes();
    FSourceHasSchema = false;
    SetAttributes(source);
    if (!source)
        return;
    // The writer gets its own copy to change, so the source's values stay as they were read.
    FWriter.Attributes() = *source;
    FSourceHasSchema = source->getIndexFromQName(QStringLiteral("xsi:noNamespaceSchemaLocation")) >= 0;
}

void TSaxAttributeUpdater::Schema(QString &value)
{
    if (!FSourceHasSchema)
        TSaxAttributeWriter::Schema(value);
}

void TSaxAttributeUpdater::Write(const QString &name, const QString &value, bool valid)
{
    if (!valid) {
        Delete(name);
        return;
    }
    TSAXAttributes &collected = FWriter.Attributes();
    // A known name is changed where it stands: with a=1 b=2 in the source, writing a=3 and c=4
    // gives a=3 b=2 c=4.
    const int index = collected.getIndexFromQName(name);
    if (index < 0)
        collected.addAttribute(name, value);
    else if (collected.getValue(index) != value)
        collected.setValue(index, value);
    FExists = true;
}

void TSaxAttributeUpdater::Delete(const QString &name)
{
    FExists = false;
    TSAXAttributes &collected = FWriter.Attributes();
    const int index = collected.getIndexFromQName(name);
    if (index >= 0)
        collected.removeAttribute(index);
}

// Elements

TSaxElementUpdater::TSaxElementUpdater(const TSaxNames &names, TSaxStatistics &statistics, TSAXWriter &writer,
                                       TSaxAttributeUpdater &attributes, TTextHandler &text)
    : TSaxElementWriter(names, statistics, writer), FAttributes(attributes), FText(text)
{}

void TSaxElementUpdater::SetSource(TSaxSourceNode *document)
{
    FCursors.assign(1, TCursor{document, 0});
}

// The first unmatched known element of that name and index, searched from the cursor on and then,
// for a source that holds its elements in another order, before it.
TSaxSourceNode *TSaxElementUpdater::Match(TCursor &parent, int name, int index)
{
    if (!parent.node)
        return nullptr;
    std::vector<TSaxSourceNode> &items = parent.node->Items;
    const auto fits = [&](const TSaxSourceNode &item) {
        return item.Kind == TSaxSourceNode::kElement && !item.Verbatim && !item.Matched &&
               item.Element == name && item.Index == index;
    };
    for (std::size_t i = parent.next; i < items.size(); ++i)
        if (fits(items[i])) {
            // Verbatim items ahead of the match go out first and so keep their place. Known ones
            // passed over remain unmatched for the second loop: with b, a in the source and a, b
            // written, a moves the cursor to 2 and b is then found at 0.
            CopyUpTo(parent, i);
            parent.next = i + 1;
            return &items[i];
        }
    for (std::size_t i = 0; i < parent.next && i < items.size(); ++i)
        if (fits(items[i]))
            return &items[i];
    return nullptr;
}

void TSaxElementUpdater::CopyUpTo(TCursor &cursor, std::size_t end)
{
    if (!cursor.node)
        return;
    // WriteTo replaces the writer's attributes and leaves them empty, so those already collected
    // are put aside and restored after the loop.
    const TSAXAttributes pending = FWriter.Attributes();
    for (; cursor.next < end && cursor.next < cursor.node->Items.size(); ++cursor.next) {
        const TSaxSourceNode &item = cursor.node->Items[cursor.next];
        if (!item.Verbatim && item.Kind == TSaxSourceNode::kElement)
            continue; // a known element the program does not write any more
        item.WriteTo(FWriter);
        // Here a verbatim element with a number is a filtered one; an unknown name has 0 and is
        // copied without a log entry.
        if (item.Kind == TSaxSourceNode::kElement && item.Element != 0)
            FStatistics.Untimed([&] {
                if (TSaxLogger::Active())
                    TSaxLogger::Log(ssThrow, item.Name, FLevel + 1, item.Index);
            });
    }
    FWriter.Attributes() = pending;
}

bool TSaxElementUpdater::Start(int name, int index)
{
    // When the base answers false no cursor is pushed, so Stop may only follow a Start that
    // answered true.
    if (!TSaxElementWriter::Start(name, index))
        return false;
    TCursor &parent = FCursors.back();
    if (name == FNames.TextElement) {
        FText.FChars = parent.node ? parent.node->Text : QString();
        FCursors.push_back(TCursor{nullptr, 0});
        FSaveStep = ssWrite;
        return true;
    }
    TSaxSourceNode *source = Match(parent, name, PathAt(FCurrent).Index);
    // Marked so that it is used once: in a, b, a both a have index 0, and the second Start takes
    // the later one.
    if (source)
        source->Matched = true;
    FAttributes.SetSource(source ? &source->Attributes : nullptr);
    FText.FChars.clear();
    FSaveStep = source ? ssWrite : ssAppend;
    // With an empty cursor no element further down finds a match either. The push may move the
    // cursors in memory, so parent must not be used after it.
    FCursors.push_back(TCursor{source, 0});
    return true;
}

void TSaxElementUpdater::Stop(int name)
{
    TCursor &cursor = FCursors.back();
    // Has to come before the base's Stop, so that the copied items still land inside the element.
    if (PathAt(FCurrent).State == sActive && cursor.node)
        CopyUpTo(cursor, cursor.node->Items.size());
    FCursors.pop_back();
    TSaxElementWriter::Stop(name);
}

void TSaxElementUpdater::Finish()
{
    TCursor &document = FCursors.front();
    if (document.node)
        CopyUpTo(document, document.node->Items.size());
}

// The pass

TSaxContentUpdater::TSaxContentUpdater(const TSaxNames &names, const QString &name)
    : FName(name), FWriter(false, false), FAttributeUpdater(FWriter), FTextUpdater(FWriter),
      FElementUpdater(names, FStatistics, FWriter, FAttributeUpdater, FTextUpdater)
{}

void TSaxContentUpdater::UpdateDocument(QIODevice &source, QIODevice &target)
{
    TSaxSourceTree tree(FElementUpdater);
    ParseDocument(tree, source, FName);
    // The cursors point into tree, which lives only as long as this call.
    FElementUpdater.SetSource(&tree.Document());
    FWriter.setOutput(&target);
    TSaxLogger::LogDocument(ssUpdate, FName);
    FStatistics.StartTimer();
    try {
        FWriter.StartDocument();
        FElementUpdater.Run();
        FElementUpdater.Finish();
        // Flushes what the writer still holds, so the device may be detached only afterwards.
        FWriter.EndDocument();
    } catch (...) {
        FWriter.setOutput(nullptr);
        throw ESaxError(QCoreApplication::translate("SaxError", "Fehler in SAX"), ESaxError::SaxUnexpected,
                        std::current_exception());
    }
    FStatistics.LogEnd();
    FWriter.setOutput(nullptr);
}

void TSaxContentUpdater::UpdateFile(const QString &sourceName, const QString &targetName)
{
    // Opened before SaveXmlFile is entered, so an unreadable source leaves the target alone.
    QFile source(sourceName);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(
            QCoreApplication::translate("SaxUpdater", "Die Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(sourceName, source.errorString()));
    SaveXmlFile(targetName, [&](QIODevice &target) { UpdateDocument(source, target); });
}
