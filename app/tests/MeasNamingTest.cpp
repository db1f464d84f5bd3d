#include "app/main/Meas.Naming.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// The program's plug-ins as the naming asks them: the number of data lines and the texts of each.
class TPlugIns : public IPlugInData
{
public:
    int GetInfo(int id, TWhatObject what) override
    {
        return what == woAnzahl && Lines.contains(id) ? Lines[id] : 0;
    }
    QString GetData(int id, TWhatObject what) override
    {
        return QStringLiteral("%1:%2").arg(id).arg(int(what));
    }
    void HandleEvent(TPiEvent event, int info) override { Events.push_back({event, info}); }

    std::map<int, int> Lines;
    std::vector<std::pair<TPiEvent, int>> Events;
};

// The first plug-in with data lines names the upload; the second is asked only when the first has
// none, and no other.
TEST(MeasNaming, TheFirstPlugInWithDataNamesTheUpload)
{
    const struct
    {
        std::map<int, int> lines;
        std::optional<int> named; // the plug-in whose items name the upload
    } cases[] = {
        {{}, std::nullopt},    {{{1, 3}}, 1}, {{{1, 3}, {2, 1}}, 1},
        {{{1, 0}, {2, 1}}, 2}, {{{2, 5}}, 2}, {{{3, 5}}, std::nullopt},
    };
    for (const auto &c : cases) {
        TPlugIns plugIns;
        plugIns.Lines = c.lines;
        TMeasNaming naming;
        naming.SetPlugIns(&plugIns);
        const std::optional<TPlugInNames> names = naming.PlugInNames();
        ASSERT_EQ(names.has_value(), c.named.has_value()) << c.lines.size();
        if (!names)
            continue;
        const auto item = [&](TWhatObject what) {
            return QStringLiteral("%1:%2").arg(*c.named).arg(int(what));
        };
        EXPECT_EQ(names->Kunde, item(woKunde));
        EXPECT_EQ(names->Objekt, item(woObjekt));
        EXPECT_EQ(names->System, item(woSystem));
        EXPECT_EQ(names->Bemerkung, item(woBemerk));
        EXPECT_EQ(names->Ident, item(woIdent));
        EXPECT_EQ(names->Serie, item(woSerie));
    }
}

TEST(MeasNaming, AStoredUploadReachesThePlugIns)
{
    TPlugIns plugIns;
    TMeasNaming naming;
    naming.UploadStored(); // without plug-ins nothing hears of it
    EXPECT_FALSE(naming.PlugInNames().has_value());
    naming.SetPlugIns(&plugIns);
    naming.UploadStored();
    ASSERT_EQ(plugIns.Events.size(), 1u);
    EXPECT_EQ(plugIns.Events[0], std::make_pair(piUpload, 0));
}

} // namespace
