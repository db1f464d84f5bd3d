/*
 * Ties the margins, texts and flags to values of a registry key through a chain of registry items
 * built once in the constructor. Before and After work on that chain as a pair: one stores the
 * key's present values and writes the members, the other restores what was stored. Page size and
 * Dpi have no registry item and serve the pixel computations.
 */
#include "templateproc/core/media/PageSetup.h"

#include "foundation/base/Numerics.h"
#include "foundation/registry/RegNode.h"

const QString TPageSetup::RegistryKey = QStringLiteral("Software\\Microsoft\\Internet Explorer\\PageSetup");

TPageSetup::TPageSetup()
{
    const auto number = [](const char *name, double &data, std::unique_ptr<TRegItem<>> next) {
        return std::make_unique<TRegItem<double>>(QString::fromLatin1(name), data, 0.0, TRegFlags{},
                                                  std::move(next));
    };
    const auto text = [](const char *name, QString &data, std::unique_ptr<TRegItem<>> next) {
        return std::make_unique<TRegItem<QString>>(QString::fromLatin1(name), data, QString(), TRegFlags{},
                                                   std::move(next));
    };
    auto flags = std::make_unique<TRegItem<bool>>(
        QStringLiteral("Print_Background"), Bachground, true, TRegFlags{rfAsExtra},
        std::make_unique<TRegItem<bool>>(QStringLiteral("Shrink_To_Fit"), AutoSize, false,
                                         TRegFlags{rfAsExtra}));
    // Nested from the last item outwards, since each item takes ownership of the one that follows
    // it.
    auto items = number(
        "margin_left", MarginLeft,
        number("margin_right", MarginRight,
               number("margin_top", MarginTop,
                      number("margin_bottom", MarginBottom,
                             text("font", Font,
                                  text("header", Header, text("footer", Footer, std::move(flags))))))));
    FRegNode = std::make_unique<TRegNode>(HKEY_CURRENT_USER, RegistryKey, TRegFlags{}, std::move(items));
    Clear();
}

TPageSetup::~TPageSetup() = default;

void TPageSetup::Clear()
{
    Dpi = 96;
    // 210 mm / 25.4 = 8.2677 inches; the height is 297 mm / 25.4 = 11.6929.
    Width = 8.26771653543307;
    Height = 11.6929133858268;
    MarginLeft = MarginRight = MarginTop = MarginBottom = 0;
    Header.clear();
    Footer.clear();
    Font.clear();
    Bachground = true;
    AutoSize = false;
}

void TPageSetup::Before()
{
    // Must precede Write, which replaces the user's values. A second Before without After would
    // store these values as the user's.
    FBackup = FRegNode->Store();
    FRegNode->Write();
}

void TPageSetup::After()
{
    // Moved out first, so FBackup is empty even if Restore throws; without a Before nothing is
    // restored.
    const std::unique_ptr<TRegStore> backup = std::move(FBackup);
    if (backup)
        FRegNode->Restore(*backup);
}

int TPageSetup::PixelWidth() const
{
    // With the defaults 96 * 8.2677 = 793.7, which gives 794.
    return Round<int>(Dpi * Width);
}

int TPageSetup::PixelHight() const
{
    return Round<int>(Dpi * Height);
}
