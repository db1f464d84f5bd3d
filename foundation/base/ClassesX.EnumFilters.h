#pragma once

#include "foundation/base/ClassesX.EnumSetOf.h"

#include <QString>

// Name filters turn a value's identifier into its text (display, file and registry text). A filter class
// also announces how its table decodes texts. Derive further filters from these and override Filter,
// Options or both; the filter is created once per name table and only read afterwards.

MORV_ENUM(TEnumFindOption,
          efoCaseSensitive, // exact comparison; otherwise texts are stored and looked up in lower case
          efoDefaultEmpty,  // an empty text decodes to the value with ordinal 0
          efoDefaultAny,    // an unknown text decodes to the value with ordinal 0 instead of raising
          efoIgnoreFaults,  // unknown member names in a set text are ignored instead of raising
          efoSkipFirst,     // the lowest value gets no text
          efoSkipLast);     // the highest value gets no text
using TEnumFindOptions = TEnumSetOf<TEnumFindOption>;

// The identifier unchanged; options case-sensitive and empty text = ordinal 0.
class TEnumFilter
{
public:
    virtual ~TEnumFilter();
    virtual QString Filter(const QString &identifier) const;
    virtual TEnumFindOptions Options() const;
};

// Without the leading run of lower-case letters (smMeasure: Measure); an identifier of lower-case
// letters only stays whole.
class TEnumFilterPrefix : public TEnumFilter
{
public:
    QString Filter(const QString &identifier) const override;
};

// As TEnumFilterPrefix, but the prefix may contain digits too (m3Advertise: Advertise).
class TEnumFilterPrefixNum : public TEnumFilter
{
public:
    QString Filter(const QString &identifier) const override;
};

// Prefix cut, then the first character lower-cased in the user's locale (attrBox_id: box_id).
class TEnumFilterPrefixLow : public TEnumFilterPrefix
{
public:
    QString Filter(const QString &identifier) const override;
};

// Prefix cut, then A to Z lower-cased (cmpGE: ge).
class TEnumFilterPrefixLower : public TEnumFilterPrefix
{
public:
    QString Filter(const QString &identifier) const override;
};

// Prefix cut, then split into words (debugKeineDBerstellung: Keine DB Erstellung); "_" and a few marker
// characters become blanks or punctuation, a leading pilcrow stays.
class TEnumFilterPhrase : public TEnumFilterPrefix
{
public:
    QString Filter(const QString &identifier) const override;
};
