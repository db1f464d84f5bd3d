/*
 * Checks SetListEntry, which changes a list of key:value entries separated by semicolons in place.
 * A value with text replaces the entry or appends a new one, and an empty value removes the entry.
 */
#include "templateproc/rules/Zep.EntryList.h"

#include <gtest/gtest.h>

namespace {

struct TEntryCase
{
    // Text is the list before the call and Result the list after it.
    const char *Text;
    const char *Key;
    const char *Value;
    const char *Result;
};

// Keys match whole and case-sensitively; a changed value keeps the blanks around it.
const TEntryCase EntryCases[] = {
    {"", "color", "red", "color:red"},
    {"", "color", "", ""},
    {"color:red", "width", "10px", "color:red;width:10px"},
    {"color:red;", "width", "10px", "color:red;width:10px"},
    {"color:red; width:10px", "width", "", "color:red; "},
    {"color : red;width:1px", "color", "blue", "color : blue;width:1px"},
    {"color:red;width:1px", "color", "", "width:1px"},
    {"color:red; width:1px", "Color", "blue", "color:red; width:1px;Color:blue"},
    {"background-color:red", "color", "blue", "background-color:red;color:blue"},
    {"color:  ;width:1px", "color", "blue", "color:  blue;width:1px"},
    {"a:1;b:2;c:3", "b", "", "a:1;c:3"},
    {"a:1", "b", "", "a:1"},
};

TEST(EntryList, SetsAppendsAndRemovesEntries)
{
    for (const TEntryCase &c : EntryCases) {
        QString text = QString::fromUtf8(c.Text);
        // For "a:1;b:2;c:3" with key b and an empty value, the entry goes together with one
        // semicolon, which leaves "a:1;c:3".
        SetListEntry(text, QString::fromUtf8(c.Key), QString::fromUtf8(c.Value));
        EXPECT_EQ(text, QString::fromUtf8(c.Result)) << c.Text << " / " << c.Key << " = " << c.Value;
    }
}

} // namespace
