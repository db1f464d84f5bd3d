#pragma once

#include <QByteArray>

class QImage;

// The picture as GIF (89a, one image, no transparency): a picture of at most 256 colours keeps them
// exactly; any other is reduced to a colour cube of six levels per channel and a ramp of 40 greys, each
// pixel taking the nearest. Qt's image formats read GIF but write none.
QByteArray EncodeGif(const QImage &image);
