#pragma once

#include "foundation/xml/SaxBinding.h"

#include <memory>
#include <vector>

// A measurement-like document format bound through the enumerations of its names: the tests, the
// fuzz target and the benchmark use it.
namespace SaxSample {

MORV_ENUM(TSampleElem, elemNone, elemMessung, elemKopf, elemReihe, elemWert, elemText);
MORV_ENUM(TSampleAttr, attrNone, attrName, attrVersion, attrDatum, attrAktiv, attrAnzahl, attrSchritt,
          attrKraft);

// XML names without the prefix, exact case, unknown names give the null value.
class TSampleFilter : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override { return {efoCaseSensitive, efoDefaultAny, efoSkipFirst}; }
};

using TSampleSax = TSAX<TSampleElem, TSampleAttr, TSampleFilter, TSampleFilter>;

struct TWert
{
    double kraft = 0;
};

struct TReihe
{
    double schritt = 0;
    qint32 anzahl = 0;
    QString text;
    std::vector<TWert> werte;
};

struct TMessung
{
    QString name;
    TVersion version;
    double datum = 0;
    bool aktiv = false;
    quint32 anzahl = 0;
    std::vector<std::unique_ptr<TReihe>> reihen;
};

// The format's procedure over one measurement, for whichever mode's handlers it is given.
class TSampleFormat
{
public:
    template <class TMode>
    TSampleFormat(TMessung &messung, TMode &mode)
        : d(messung), E(mode.ElementHandler()), A(mode.AttributeHandler()), T(mode.TextHandler())
    {}

    void Content();

private:
    void Reihe(TReihe &reihe);

    TMessung &d;
    TSampleSax::TElementHandler &E;
    TSampleSax::TAttributeHandler &A;
    TTextHandler &T;
};

// The mode object with the sample procedure wired in.
template <class TMode>
class TBound : public TMode
{
public:
    TBound(TMessung &messung, const QString &name)
        : TMode([this] { FFormat.Content(); }, name), FFormat(messung, *this)
    {}

private:
    TSampleFormat FFormat;
};

// A measurement with the given numbers of rows and values per row.
TMessung MakeSample(int rows, int valuesPerRow);

} // namespace SaxSample
