#pragma once

#include "measurement/TagFiles.h"

// The chunk tags of the tagged measurement file and of the tagged test-series template. The four bytes
// of a tag in a file are its name without "tag", padded with blanks ("End "); tagCS is the bytes
// 08 00 08 00. Every four bytes not in the table read as tagNone.
MORV_ENUM(TTag, tagNone, tagQZDF, tagSync, tagInfo, tagUser, tagRule, tagEnd, tagNext, tagLaw, tagProp,
          tagRem, tagLim, tagValu, tagRes0, tagRes1, tagRes2, tagRes3, tagRes4, tagRes5, tagSen1, tagSen2,
          tagSen3, tagInf1, tagInf2, tagInf3, tagInf4, tagInf5, tagCap1, tagCap2, tagCap3, tagCap4, tagCap5,
          tagVal1, tagVal2, tagVal3, tagVal4, tagVal5, tagRow1, tagRow2, tagRow3, tagRow4, tagRow5, tagSub1,
          tagSub2, tagSub3, tagSub4, tagSub5, tagDat1, tagDat2, tagDat3, tagDat4, tagDat5, tagOpt, tagPnkt,
          tagRout, tagCS);

class TTagFilter : public TTagEnumFilter
{
public:
    QString Filter(const QString &identifier) const override;
};

class TTagFileWriter : public TagFiles::TTagFileWriter<TTag, TTagFilter>
{
public:
    using TagFiles::TTagFileWriter<TTag, TTagFilter>::TTagFileWriter;
    // The text in the Windows-1252 code page, without terminator, as one chunk; an empty text leaves
    // no chunk.
    void SaveAnsiStr(TTag tag, const QString &text);
};

class TTagFileReader : public TagFiles::TTagFileReader<TTag, TTagFilter>
{
public:
    using TagFiles::TTagFileReader<TTag, TTagFilter>::TTagFileReader;
    // The whole current chunk as Windows-1252 text.
    QString LoadAnsiStr();
};

using TTagFileStore = TagFiles::TTagFileStore<TTag, TTagFilter>;
