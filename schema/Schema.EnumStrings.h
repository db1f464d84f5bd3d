#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/ClassesX.SchemaFieldClass.h"
#include "foundation/base/Global.h"
#include "foundation/physics/Physics.h"
#include "schema/Schema.Types.h"

#include <functional>

// The text tables of the schema model's enumerations. Decoding remembers the name of the attribute the
// text came from (one tag per enumeration type), so that a word naming no value can be reported with it:
// while a schema factory builds, such a word goes to its report hook and decodes to the first value;
// without a hook the enumeration error "Enum-String ... nicht vorhanden" is raised. Texts compare
// case-sensitively; the empty text gives the first value. Main thread only.

// Receives a word that names no value, with the tag remembered for its enumeration.
using TSchemaEnumReport = std::function<void(const QString &text, const QString &tag)>;

namespace SchemaEnumDetail {
// The hook in force; empty while no factory exists.
const TSchemaEnumReport &ReportHook();
// Reports text to the hook and answers true, or answers false without a hook.
bool Report(const QString &text, const QString &tag);
} // namespace SchemaEnumDetail

// Installs hook for its lifetime (the schema factory holds one); nested installs are refused.
class TSchemaEnumReportScope
{
public:
    explicit TSchemaEnumReportScope(TSchemaEnumReport hook);
    ~TSchemaEnumReportScope();
    TSchemaEnumReportScope(const TSchemaEnumReportScope &) = delete;
    TSchemaEnumReportScope &operator=(const TSchemaEnumReportScope &) = delete;
};

namespace SchemaEnumDetail {
// A text table (Base) that remembers the tag of its last decode and reports instead of raising.
template <class Base>
class TTagged : public Base
{
public:
    static const QString &Tag() { return s_tag; }

protected:
    static void Remember(const QString &tag) { s_tag = tag; }
    void NotFound(const QString &text) override
    {
        if (!Report(text, s_tag))
            Base::NotFound(text);
    }

private:
    static inline QString s_tag;
};
} // namespace SchemaEnumDetail

template <class T>
class TSchemaEnumStrings
    : public SchemaEnumDetail::TTagged<TEnumStrings<T, TEnumFilterPrefix, TSchemaEnumStrings<T>>>
{
public:
    using TSchemaEnumStrings::TTagged::Decode;
    static T Decode(const QString &text, const QString &tag)
    {
        TSchemaEnumStrings::Remember(tag);
        return TSchemaEnumStrings::TTagged::Decode(text);
    }
};

template <class T, class TSet = TEnumSetOf<T>>
class TSchemaEnumsStrings : public SchemaEnumDetail::TTagged<
                                TEnumsStrings<T, TSet, TEnumFilterPrefix, TSchemaEnumsStrings<T, TSet>>>
{
public:
    using TSchemaEnumsStrings::TTagged::DecodeSet;
    static TSet DecodeSet(const QString &text, const QString &tag)
    {
        TSchemaEnumsStrings::Remember(tag);
        return TSchemaEnumsStrings::TTagged::DecodeSet(text);
    }
};

using TSchemaGenderStrings = TSchemaEnumStrings<TGender>;
using TSchemaPhysUnitStrings = TSchemaEnumStrings<TPhysUnit>;
using TSchemaPrefixStrings = TSchemaEnumStrings<TPrefix>;
using TSchemaFieldTypeStrings = TSchemaEnumStrings<TFieldType>;
using TSchemaForeignActionStrings = TSchemaEnumStrings<TSchemaForeignAction>;
using TSchemaTableClassStrings = TSchemaEnumStrings<TSchemaTableClass>;
using TSchemaAggregateStrings = TSchemaEnumStrings<TSchemaAggregate>;
using TSchemaFunctionStrings = TSchemaEnumStrings<TSchemaFunction>;
using TSchemaJoinTypeStrings = TSchemaEnumStrings<TSchemaJoinType>;
using TSchemaCompareStrings = TSchemaEnumStrings<TSchemaCompare>;
using TSchemaIndexFieldOptionStrings = TSchemaEnumsStrings<TSchemaIndexFieldOption>;
using TSchemaIndexOptionStrings = TSchemaEnumsStrings<TSchemaIndexOption>;
using TSchemaViewOptionStrings = TSchemaEnumsStrings<TSchemaViewOption>;

// Prefix cut; texts compare without regard to case, and an empty or unknown text gives the first value
// without an error.
class TEnumFilterDefault : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override;
};

// Field-class names to standard field classes ("primary" gives sfcPrimary, "Comment" sfcNone).
using TSchemaStdFieldClassStrings = TEnumStrings<TSchemaStdFieldClass, TEnumFilterDefault>;
