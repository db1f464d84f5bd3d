#pragma once

#include "measurement/Files.Basic.XML.h"
#include "measurement/Files.Types.h"

#include <functional>
#include <map>
#include <memory>

class TRowDecode;
class TRows;

// The XML measurement file (".qzdx"): one measurement as a document with the overview (date,
// standard, measuring point, unit under test, operator, device, synchronisation, note), the check
// over all rows with its results, and per row its results, the box data of its slot and its force and
// travel values.
//
// Saving under the name the file was loaded from or saved under last updates that document: what
// the measurement writes takes its place, everything else in the document (elements and attributes
// of other tools, filtered elements) stays as it is. Every save goes through a temporary file that
// replaces the old one only when the whole document was written, so a failed or interrupted save
// leaves the previous file intact.
//
// Loading reads the document into a rule of its standard, the result table and the rows. Format
// versions 0.x are read; a minor version above this program's opens as a newer file (leNewer), a
// major version above it is not read at all (leToNew); a document whose root is not a measurement is
// leFormat, one that is not well-formed XML raises the SAX error (leExcept).
class TXmlFile : public TQzFile
{
public:
    // The format version a new document gets.
    static const QString FormatVersion;
    // At most this many rows are written and read: one per box slot of the rule.
    static constexpr int MaxRows = 5;

    // The file works on rows that it does not own.
    TXmlFile(TRichtlinie standard, TRows *rows);
    ~TXmlFile() override;

    TFileFormat FileFormat() const override { return ftQzdx; }

protected:
    void WriteFormat(const QString &fileName) override;
    void ReadFormat(const QString &fileName) override;
    void BeforeSave() override;
    void BeforeLoad() override;
    void AfterLoad() override;

    TRows *FRows;
    TXmlElements FReadFilter;   // elements a load skips with their content
    TXmlElements FUpdateFilter; // elements an update copies unchanged

private:
    class TContent;
    template <class TMode>
    class TPass;

    // The load error of a stored format version; false when the document is not to be read on.
    bool TakeVersion(const QString &version);
    // Runs a pass; its text places replace the file's only when it succeeded.
    void Committed(TContent &content, const std::function<void()> &pass);
    TXmlElements ReadFilter() const;
    TXmlElements UpdateFilter() const;

    double FZeitpunkt = 0.0; // the measurement time, carried between the rule and the document
    // Where each channel stood (row * 2 + channel) when its text was last written or read: an update
    // keeps a document's text only for the channel it was exchanged with.
    std::map<const TRowDecode *, int> FTextPlaces;
};

// The same format over rows of its own, used to write the synchronisation information (and the
// properties) of a file on disk back into it while everything else in the document stays.
class TXmlSyncFile : public TXmlFile, public virtual ISyncFile
{
public:
    explicit TXmlSyncFile(TRichtlinie standard);
    ~TXmlSyncFile() override;

    void Synchronisierung(bool noProps) override;

private:
    std::unique_ptr<TRows> FOwnRows;
};
