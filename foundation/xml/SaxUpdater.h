#pragma once

#include "foundation/xml/SaxAttributeHandler.h"
#include "foundation/xml/SaxElementHandler.h"
#include "foundation/xml/SaxSourceTree.h"
#include "foundation/xml/SaxTextHandler.h"
#include "foundation/xml/SaxWriter.h"

class QIODevice;

// The attributes of an updated element: they start as the source element's, in its order; a value
// the procedure writes replaces the old one in its place, one it leaves out is removed, a new one is
// appended, and one it never touches stays.
class TSaxAttributeUpdater : public TSaxAttributeWriter
{
public:
    using TSaxAttributeWriter::TSaxAttributeWriter;

    // The source element's attributes, or none for an element the source lacks. Read() answers from
    // them, so that a procedure can decide on what the document held.
    void SetSource(const TSAXAttributes *source);
    // A root that names its schema keeps its own.
    void Schema(QString &value) override;

protected:
    void Write(const QString &name, const QString &value, bool valid) override;
    void Delete(const QString &name) override;

private:
    bool FSourceHasSchema = false;
};

// Writes like the writer and matches every element it writes with the source element of the same
// name and index under the same parent, wherever that stands among its siblings. Source items that
// are not matched are copied where they stood when they are verbatim (unknown names, filtered
// elements) and dropped when they are known elements the program no longer writes.
class TSaxElementUpdater : public TSaxElementWriter
{
public:
    TSaxElementUpdater(const TSaxNames &names, TSaxStatistics &statistics, TSAXWriter &writer,
                       TSaxAttributeUpdater &attributes, TTextHandler &text);

    void SetSource(TSaxSourceNode *document);
    bool Start(int name, int index) override;
    void Stop(int name) override;
    // Copies what is left beside the root.
    void Finish();

private:
    struct TCursor
    {
        TSaxSourceNode *node; // the source element, nullptr for one the source lacks
        std::size_t next;     // its items before this one have been dealt with
    };
    TSaxSourceNode *Match(TCursor &parent, int name, int index);
    // Copies the verbatim items of the cursor's element up to (not including) end.
    void CopyUpTo(TCursor &cursor, std::size_t end);

    TSaxAttributeUpdater &FAttributes;
    TTextHandler &FText;
    std::vector<TCursor> FCursors;
};

// Updates a document in place: reads the source, then writes the target by running the procedure
// once, merged with what the source holds (TSaxElementUpdater).
class TSaxContentUpdater
{
public:
    TSaxContentUpdater(const TSaxNames &names, const QString &name);

    TSaxElementHandler &ElementHandler() { return FElementUpdater; }
    TSaxAttributeHandler &AttributeHandler() { return FAttributeUpdater; }
    TTextHandler &TextHandler() { return FTextUpdater; }

    // Source and target must be different devices. Faults of the source and exceptions of the
    // procedure raise ESaxError as the reader does; the target then holds the output up to there.
    void UpdateDocument(QIODevice &source, QIODevice &target);
    // Updates a file (source and target may be the same file): the target is replaced only when the
    // whole update succeeded.
    void UpdateFile(const QString &sourceName, const QString &targetName);

private:
    QString FName;
    TSaxStatistics FStatistics;
    TSAXWriter FWriter;
    TSaxAttributeUpdater FAttributeUpdater;
    TTextWriter FTextUpdater;
    TSaxElementUpdater FElementUpdater;
};
