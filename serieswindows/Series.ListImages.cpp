/*
 * Builds a new image list on each call, with three 16-pixel pictures stored under names made from
 * the number of the rating they stand for.
 */
#include "serieswindows/Series.ListImages.h"

#include "foundation/base/Global.h"
#include "ui/controls/Form_Images.h"
#include "ui/controls/ImageList.Types.h"

namespace {

constexpr int Side = 16;

QString Valid(TValid value)
{
    return QStringLiteral("Valid_%1").arg(int(value));
}

} // namespace

std::unique_ptr<TImageList> SeriesListImages()
{
    auto images = std::make_unique<TImageList>(true);
    const QList<QIcon> node = TFormImages().ImageList(QStringLiteral("ImageNode"));
    // Filled before use, as a new pixmap's contents are undefined.
    QPixmap none(Side, Side);
    none.fill(Qt::transparent);
    images->Add(none, Valid(fUndef));
    images->Add(node.value(14).pixmap(Side, Side), Valid(fBad));
    images->Add(node.value(13).pixmap(Side, Side), Valid(fGood));
    return images;
}
