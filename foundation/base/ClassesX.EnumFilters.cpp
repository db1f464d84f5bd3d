/*
 * Turns enumeration identifiers into shorter or more readable names. The filters build on
 * cutPrefix, which drops the lower-case start of an identifier; some then change the case of the
 * rest or split it into words. The base filter leaves the identifier as it is.
 */
#include "foundation/base/ClassesX.EnumFilters.h"

#include <QLocale>

namespace {

// Character classes of the filters: ASCII letters and digits below U+0080 (digits below U+0100, so the
// superscripts two and three are no digits), Unicode categories above.
bool isLower(QChar c)
{
    return c.unicode() < 0x80 ? (c >= u'a' && c <= u'z') : c.category() == QChar::Letter_Lowercase;
}

bool isUpper(QChar c)
{
    return c.unicode() < 0x80 ? (c >= u'A' && c <= u'Z') : c.category() == QChar::Letter_Uppercase;
}

bool isDigit(QChar c)
{
    return c.unicode() < 0x100 ? (c >= u'0' && c <= u'9') : c.category() == QChar::Number_DecimalDigit;
}

// Cuts efoCaseSensitive to CaseSensitive. An identifier that consists of prefix characters alone
// is answered whole, so only an empty identifier gives an empty result.
QString cutPrefix(const QString &identifier, bool digitsInPrefix)
{
    qsizetype start = 0;
    while (start < identifier.size() &&
           (isLower(identifier[start]) || (digitsInPrefix && isDigit(identifier[start]))))
        ++start;
    return start == identifier.size() ? identifier : identifier.mid(start);
}

QChar phraseReplacement(QChar c)
{
    switch (c.unicode()) {
    case u'_':
        return u' ';
    case 0x00A7:
        return u'"';
    case 0x00B0:
        return u'.';
    case 0x00B6:
        return u'/';
    case 0x00BF:
        return u',';
    default:
        return c;
    }
}

// Words start at a capital after lower-case letters or digits; a lower-case letter after two or more
// capitals closes an acronym and starts a capitalised word of its own (DBerstellung: DB Erstellung).
QString splitPhrase(const QString &text)
{
    // upper and lower count the characters of the current run. In CaseSensitive the S meets lower
    // > 0 and gets a space before it; in DBerstellung the e meets upper = 2 and becomes " E".
    QString result;
    result.reserve(text.size() + 8);
    int upper = 0;
    int lower = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isUpper(c)) {
            if (lower > 0) {
                result += u' ';
                lower = 0;
            } else {
                ++upper;
            }
            result += c;
        } else if (isLower(c)) {
            if (upper <= 1) {
                ++lower;
                result += c;
            } else {
                result += u' ';
                result += c.toUpper();
                upper = 0;
            }
        } else if (isDigit(c)) {
            // A digit joins the run it follows: Version2Neu becomes "Version2 Neu", and A4format
            // becomes "A4 Format", since A and 4 together count as two capitals.
            if (lower > 0)
                ++lower;
            else
                ++upper;
            result += c;
        } else {
            // U+00B6 stays as it is in first place and becomes a slash elsewhere. Resetting both
            // counts keeps Foo_Bar at one space, as B no longer sees lower > 0.
            result += (i == 0 && c.unicode() == 0x00B6) ? c : phraseReplacement(c);
            upper = 0;
            lower = 0;
        }
    }
    return result;
}

} // namespace

TEnumFilter::~TEnumFilter() = default;

QString TEnumFilter::Filter(const QString &identifier) const
{
    return identifier;
}

TEnumFindOptions TEnumFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultEmpty};
}

QString TEnumFilterPrefix::Filter(const QString &identifier) const
{
    return cutPrefix(identifier, false);
}

// Digits belong to the prefix here: x2Axis gives Axis, where TEnumFilterPrefix gives 2Axis.
QString TEnumFilterPrefixNum::Filter(const QString &identifier) const
{
    return cutPrefix(identifier, true);
}

QString TEnumFilterPrefixLow::Filter(const QString &identifier) const
{
    const QString text = TEnumFilterPrefix::Filter(identifier);
    if (text.isEmpty())
        return text;
    // Lowers the first character only, by the rules of the default locale: efoCaseSensitive gives
    // caseSensitive.
    return QLocale().toLower(text.left(1)) + text.mid(1);
}

QString TEnumFilterPrefixLower::Filter(const QString &identifier) const
{
    QString text = TEnumFilterPrefix::Filter(identifier);
    // Only A to Z are lowered, independent of the locale; a capital umlaut stays as it is.
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

QString TEnumFilterPhrase::Filter(const QString &identifier) const
{
    // The prefix goes first, so that it does not become a word of the phrase: efoDefaultEmpty
    // gives "Default Empty".
    return splitPhrase(TEnumFilterPrefix::Filter(identifier));
}
