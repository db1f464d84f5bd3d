#pragma once

#include "measurement/Files.Basic.Tag.h"

class TRows;

// The tagged measurement file (".qzd"): after the file information the rule's standard, law text,
// properties, remark and limits, the box data of every present slot, the results and the rating,
// each as the stored record's bytes, then the rows. Files of versions 1.05.05 to 1.07.x are read.
class TTagFile : public TTagBaseFile
{
public:
    // Over rows that the caller owns. Without rows (nullptr) reading leaves out the rows, limits,
    // law text, remark and the box results of the slots.
    TTagFile(TRichtlinie standard, TRows *rows);
    TFileFormat FileFormat() const override { return ftQzd; }

protected:
    void WriteTags(TTagFileWriter &writer) override;
    bool ReadTag(TTagFileReader &reader) override;

private:
    // Chunks that need the file's rule; answers false when there is none.
    bool ReadRuleTag(TTagFileReader &reader, TTag tag);

    TRows *FRows;
};
