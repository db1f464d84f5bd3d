/*
 * Paints the frame that protocols and reports share, around a middle block supplied by the
 * descendant. PaintHeader runs once per page: title and rule first, then the property and address
 * blocks on the first page, then PaintResult, and the boxes and footer at the foot last. Font size
 * and weight stay on the canvas until changed, so a block sets its own size before it writes.
 */
#include "app/paint/Paint.Standard.h"

#include "app/options/Unit_Options.h"
#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Paint", text);
}

} // namespace

void TPaintStandard::PaintHeader()
{
    FontHeight(32);
    SetBold(true);
    TextAt(0, 0, FCaption);
    SetBold(false);
    PaintLaw();
    if (Paging()) {
        FontHeight(12);
        TextRight(1000, 16, tr("Seite %1 von %2").arg(FPage + 1).arg(FPages));
    }
    if (FPage == 0) {
        PaintProperties();
        PaintAddress();
    }
    PaintResult();
    const int po = PageOffsetUnits();
    if (FPage == FPages - 1 || !Paging()) {
        SetTextColor(Qt::black);
        RichTextBox(15, 866 + po, 655, 946 + po, FBemerkung);
        FontHeight(11);
        TextAt(5, 954 + po, tr("Bemerkungen"));
        Frame(0, 860 + po, 670, 950 + po, 2);
        Frame(700, 860 + po, 1000, 950 + po, 2);
        FontHeight(11);
        TextAt(705, 954 + po, tr("Datum,  Unterschrift"));
    }
    SetTextColor(Qt::black);
    FontHeight(10);
    TextAbove(0, 1000 + po,
              QStringLiteral("Morvellant   ") + tr("Version") + QLatin1Char(' ') + ProgramVersionText() +
                  QStringLiteral(",   ") + tr("Quarnetix GmbH  Messtechnik für Schließkräfte"));
    TextAboveRight(1000, 1000 + po,
                   tr("Erstellt am") + QLatin1Char(' ') +
                       QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TPaintStandard::PaintLaw()
{
    FontHeight(12);
    TextAt(500, 16, tr("Angewendete Richtlinie:") + QStringLiteral("   ") + FLaw);
}

void TPaintStandard::PaintProperties()
{
    FontHeight(12);
    const TPropList &list = PropList();
    const int n = int(list.Count());
    // An empty list skips the loop, so the division by n below never meets a zero.
    for (int i = 0; i < n; ++i) {
        const TPropItem &item = list[i];
        // The rows share 152 units whatever their number: 8 entries start at 48, 67, 86 and so on
        // to 181, while 4 entries lie 38 apart.
        const int y = 48 + i * 152 / n;
        TextClip(15, y, 150, 200, item.Caption().isEmpty() ? item.Name() : item.Caption());
        if (item.Name() == QLatin1String("File"))
            TextPath(150, y, 670, 200, item.Value());
        else
            TextClip(150, y, 670, 200, item.Value());
    }
    Frame(0, 40, 670, 200, 2);
}

void TPaintStandard::PaintAddress()
{
    FontHeight(12);
    int y = 200;
    if (FOptions) {
        const TUserInfo &info = FOptions->User.Info;
        for (int index = int(info.size()) - 1; index >= 0; --index) {
            const QString &line = info.at(std::size_t(index));
            // Trailing empty lines take no room; empty lines between filled ones keep their place.
            if (line.isEmpty() && y == 200)
                continue;
            // The loop runs backwards, so the lines stack upwards: the last filled one lies at
            // 182, the one before it at 168, then 154. A y of 200 means that nothing has been
            // drawn yet.
            y = y == 200 ? 182 : y - 14;
            TextClip(715, y, 1000, y + 14, line);
        }
        // The logo takes what the lines leave, from 40 down to y; without lines that is the full
        // height to 200.
        if (!FOptions->User.Logo.isEmpty())
            LogoBox(700, 40, 1000, y);
    }
    Frame(700, 40, 1000, 200, 2);
}
