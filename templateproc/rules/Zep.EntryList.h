#pragma once

#include <QString>

// Lists of entries "key:value" separated by ";", as the style attribute holds them. Keys compare
// case-sensitively after trimming; blanks around the entries stay as they are.

// Sets the value of the key's entry, appending the entry when there is none; an empty value removes the
// entry (from its key up to the next entry's first character).
void SetListEntry(QString &text, const QString &key, const QString &value);
