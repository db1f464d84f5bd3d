/*
 * Moves a rule and its rows between memory and the chunks of a tagged file, keeping each record in
 * its encoded byte layout. Writing encodes a record and saves it whole or in slices. Reading
 * mostly goes the other way round: the present record is encoded, the chunk is loaded over those
 * bytes and the result decoded, so a short chunk from an older file leaves the remaining fields
 * alone. The standard's chunk creates the rule, and the others are taken only once a rule exists.
 * Tags not handled here are offered to the rows.
 */
#include "measurement/Files.Meas.Tag.h"

#include "foundation/base/DebugFlags.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QtEndian>

#include <algorithm>

namespace {

// The stored box block of a slot: TSenInfo at 0, TErgebnis at 29, one unused byte, TResultat at 64.
constexpr int ErgebnisOffset = static_cast<int>(TSenInfo::Size);
// TErgebnis ends at 29 + 34 = 63, and the unused byte 63 brings the results to 64.
constexpr int ResultatOffset = 64;
using TBlock = std::array<std::uint8_t, TSenItem::Size>;

// Bounded by the tag families, which run from 1 to 5 for slots and measured rows.
constexpr int MaxRows = 5;

TBlock Encoded(const TSenItem &slot)
{
    TBlock block;
    slot.Encode(block.data());
    return block;
}

// Reads the chunk's data into part of the slot's block; a shorter chunk keeps the rest.
void LoadIntoSlot(TTagFileReader &reader, TSenItem &slot, int offset, int size)
{
    TBlock block = Encoded(slot);
    reader.Load(block.data() + offset, size);
    // The slot is replaced as a whole, yet parts loaded by its other chunks survive because they
    // were in the encoded block. The info, header and result chunks may therefore come in any
    // order.
    slot = TSenItem::Decode(block.data());
}

// The 98-byte box record of older files: info without its last byte, four unused bytes, the first
// 33 bytes of the box header, the instance, the box results.
void LoadOldSensor(TTagFileReader &reader, TSenItem &slot)
{
    // Zero-filled, so a short old record reads as zeros at its end, whereas LoadIntoSlot keeps the
    // slot's own bytes.
    std::array<std::uint8_t, 98> old{};
    reader.Load(old.data(), old.size());
    TBlock block = Encoded(slot);
    std::copy_n(old.begin(), 28, block.begin());
    // Old bytes 32 to 64 land at 29 to 61. Byte 62, the last of TErgebnis, has no counterpart in
    // the old record and keeps the slot's value.
    std::copy_n(old.begin() + 32, 33, block.begin() + ErgebnisOffset);
    // The instance is the last byte of TSenInfo, the one that the 28-byte copy left out.
    block[28] = old[65];
    std::copy_n(old.begin() + 66, 32, block.begin() + ResultatOffset);
    slot = TSenItem::Decode(block.data());
}

bool InRange(TTag tag, TTag first, TTag last)
{
    // Relies on the tags of a family being numbered consecutively, as does the index arithmetic in
    // Nth and ReadRuleTag.
    return tag >= first && tag <= last;
}

TTag Nth(TTag first, int n)
{
    return static_cast<TTag>(first + n);
}

} // namespace

TTagFile::TTagFile(TRichtlinie standard, TRows *rows) : TTagBaseFile(standard), FRows(rows)
{}

void TTagFile::WriteTags(TTagFileWriter &writer)
{
    // A rule must exist by the time the tags are written.
    const TRule &rule = *FRule;
    const TRuleClass ruleClass = StandardRuleClass(rule.Richtlinie());
    std::uint8_t standard[4];
    qToLittleEndian<std::int32_t>(rule.Richtlinie(), standard);
    // Goes first because reading needs the rule and its class before it can decode the properties
    // and results.
    writer.Save(tagRule, sizeof standard, standard);
    writer.SaveAnsiStr(tagLaw, rule.Law);
    std::uint8_t prop[TProp::Size];
    rule.Prop.Encode(prop, ruleClass);
    writer.SaveNZ(tagProp, sizeof prop, prop);
    writer.SaveAnsiStr(tagRem, rule.Bemerkung);
    std::uint8_t limit[TLimit::Size];
    rule.Limit.Encode(limit);
    writer.SaveNZ(tagLim, sizeof limit, limit);
    for (int k = 0; k < MaxRows; ++k) {
        // An absent slot leaves a gap and the others keep their numbers: with slots 0 and 2
        // present, tagInf1 and tagInf3 are written.
        if (!rule.Sen[k].Info.Present)
            continue;
        const TBlock block = Encoded(rule.Sen[k]);
        writer.Save(Nth(tagInf1, k), TSenInfo::Size, block.data());
        writer.Save(Nth(tagCap1, k), TErgebnis::Size, block.data() + ErgebnisOffset);
        writer.SaveNZ(Nth(tagVal1, k), TResultat::Size, block.data() + ResultatOffset);
    }
    std::uint8_t item[TResItem::Size];
    const int rows = FRows ? std::min(FRows->Count(), MaxRows) : 0;
    // Results count measured rows from 1, so row 0 belongs to Res[1]; Res[0] is no single row's
    // result and is written separately below.
    for (int n = 1; n <= rows; ++n) {
        if (!TRowType::Exists(&(*FRows)[n - 1].F()))
            continue;
        rule.Res[n].Encode(item, ruleClass);
        writer.SaveNZ(Nth(tagRes0, n), sizeof item, item);
    }
    if (rule.Res[0].Exists) {
        rule.Res[0].Encode(item, ruleClass);
        writer.SaveNZ(tagRes0, sizeof item, item);
    }
    const std::uint8_t valid = static_cast<std::uint8_t>(rule.Valid);
    writer.Save(tagValu, 1, &valid);
    if (FRows)
        FRows->SaveToTagFile(writer);
}

bool TTagFile::ReadTag(TTagFileReader &reader)
{
    const TTag tag = reader.Tag();
    if (tag == tagRule) {
        std::uint8_t standard[4] = {};
        reader.Load(standard, sizeof standard);
        NewRuleChecked(qFromLittleEndian<std::int32_t>(standard));
        return true;
    }
    // Without a rule the chunk is reported as not consumed.
    return FRule && ReadRuleTag(reader, tag);
}

bool TTagFile::ReadRuleTag(TTagFileReader &reader, TTag tag)
{
    TRule &rule = *FRule;
    const TRuleClass ruleClass = StandardRuleClass(rule.Richtlinie());
    const bool sensors = !HasDebugFlag(debugKeineSensordatenLaden);
    if (tag == tagProp) {
        if (HasDebugFlag(debugKeineEigenschaftenLaden))
            return false;
        std::uint8_t prop[TProp::Size];
        // Encoding the current properties first gives a shorter stored record its missing tail.
        rule.Prop.Encode(prop, ruleClass);
        reader.Load(prop, sizeof prop);
        rule.Prop = TProp::Decode(prop, ruleClass);
    } else if (tag == tagValu) {
        if (HasDebugFlag(debugKeineValidierungLaden))
            return false;
        std::uint8_t valid = static_cast<std::uint8_t>(rule.Valid);
        reader.Load(&valid, 1);
        // A byte above fGood is no rating and must not be cast into one.
        rule.Valid = valid <= fGood ? static_cast<TValid>(valid) : fUndef;
    } else if (InRange(tag, tagRes0, tagRes5)) {
        if (HasDebugFlag(debugKeineErgebnisseLaden))
            return false;
        TResItem &result = rule.Res[tag - tagRes0];
        std::uint8_t item[TResItem::Size];
        result.Encode(item, ruleClass);
        reader.Load(item, sizeof item);
        result = TResItem::Decode(item, ruleClass);
        // Set after the assignment, which replaces the whole item; the presence of the chunk is
        // what makes the result exist.
        result.Exists = true;
    } else if (InRange(tag, tagSen1, tagSen3)) {
        if (!sensors)
            return false;
        LoadOldSensor(reader, rule.Sen[tag - tagSen1]);
    } else if (InRange(tag, tagInf1, tagInf5)) {
        if (!sensors)
            return false;
        LoadIntoSlot(reader, rule.Sen[tag - tagInf1], 0, TSenInfo::Size);
    } else if (InRange(tag, tagCap1, tagCap5)) {
        if (!sensors)
            return false;
        LoadIntoSlot(reader, rule.Sen[tag - tagCap1], ErgebnisOffset, TErgebnis::Size);
    } else if (!FRows) {
        // The position in this chain matters: the branches above also serve a file opened without
        // rows, those below need them.
        return false;
    } else if (tag == tagLaw) {
        rule.Law = reader.LoadAnsiStr();
    } else if (tag == tagRem) {
        rule.Bemerkung = reader.LoadAnsiStr();
    } else if (tag == tagLim) {
        if (HasDebugFlag(debugKeineGrenzwerteLaden))
            return false;
        std::uint8_t limit[TLimit::Size];
        rule.Limit.Encode(limit);
        reader.Load(limit, sizeof limit);
        rule.Limit = TLimit::Decode(limit);
    } else if (InRange(tag, tagVal1, tagVal5)) {
        // Left unread under the debug flag, so that the loop skips it.
        if (sensors)
            LoadIntoSlot(reader, rule.Sen[tag - tagVal1], ResultatOffset, TResultat::Size);
    } else {
        return FRows->LoadFromTagFile(reader, rule.Richtlinie());
    }
    return true;
}
