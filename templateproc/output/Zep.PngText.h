#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// A PNG file with text chunks (tEXt) written right after its header chunk, in the order given, keyword
// and text in Latin-1 (characters beyond it become '?'); pairs with an empty text are left out. Qt's
// writer would sort its texts and compress the long ones, so the chunks are written here by hand.
// A file that is no PNG comes back unchanged.
QByteArray AddPngText(const QByteArray &png, const std::vector<std::pair<QString, QString>> &texts);
