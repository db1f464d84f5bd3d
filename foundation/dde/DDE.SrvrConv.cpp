#include "foundation/dde/DDE.SrvrConv.h"

#include "foundation/dde/DDE.Bus.h"
#include "foundation/dde/DDE.Item.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"

#include <algorithm>

namespace {
// The longest a notice waits for its acknowledgement before the next goes out.
constexpr int PostInterval = 200;
// A client that takes its notices slower than its items change must not make the queue grow without end:
// beyond this many, a waiting change gives way to the next of its item, so the latest text still arrives.
constexpr std::size_t MostWaitingChanges = 1000;
} // namespace

TDdeSrvrConv::TDdeSrvrConv(TDdeMgr &manager, std::uint32_t number, QString client, QString topic,
                           QString path, TDdeServerConv *serverConv)
    : FManager(manager), FNumber(number), FClient(std::move(client)), FTopic(std::move(topic)),
      FPath(std::move(path)), FServerConv(serverConv), FAsynchronous(serverConv && serverConv->Asynchronous)
{
    FPostTimer.setInterval(PostInterval);
    connect(&FPostTimer, &QTimer::timeout, this, [this] { SchedulePosting(); });
}

TDdeSrvrConv::~TDdeSrvrConv() = default;

TDdeSrvrItem *TDdeSrvrConv::GetItem(const QString &item) const
{
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [&](const auto &link) { return link->Item == item; });
    return found == FItems.end() ? nullptr : found->get();
}

void TDdeSrvrConv::AdvStart(const QString &item, TDdeServerItem &served, std::uint32_t flags)
{
    AdvStop(item);
    DdeLog::TServerLogger::LogTransfer(DdeLog::ltAdvise, served.Name(), QString());
    FItems.push_back(std::make_unique<TDdeSrvrItem>(TDdeSrvrItem{item, &served, flags}));
}

void TDdeSrvrConv::AdvStop(const QString &item)
{
    const TDdeSrvrItem *link = GetItem(item);
    if (!link)
        return;
    // A change of the link that waits goes with it; the one out stays the head until acknowledged.
    const bool headGoes = !FPostItems.empty() && FPostItems.front().Link == link;
    std::erase_if(FPostItems, [&](const TPosting &posting) { return posting.Link == link; });
    std::erase_if(FItems, [&](const auto &each) { return each.get() == link; });
    if (headGoes && !FPostItems.empty())
        Announce(FPostItems.front());
    ArmPostTimer();
}

void TDdeSrvrConv::ItemGone(const TDdeServerItem &item)
{
    QStringList names;
    for (const auto &link : FItems)
        if (link->Srvr == &item)
            names << link->Item;
    for (const QString &name : names)
        AdvStop(name);
}

void TDdeSrvrConv::PostDataChange(TDdeSrvrItem &link, const QString &text)
{
    if (FAsynchronous) {
        Announce({&link, text});
        return;
    }
    if (FPostItems.size() > MostWaitingChanges) {
        // The head is out and stays until acknowledged; of the others the oldest of this item goes, or the
        // oldest of all where this item has none waiting.
        const auto waiting = FPostItems.begin() + 1;
        const auto same = std::find_if(waiting, FPostItems.end(),
                                       [&](const TPosting &posting) { return posting.Link == &link; });
        FPostItems.erase(same == FPostItems.end() ? waiting : same);
    }
    FPostItems.push_back({&link, text});
    if (FPostItems.size() == 1) {
        Announce(FPostItems.front());
        ArmPostTimer();
    }
}

void TDdeSrvrConv::Acknowledged(const QString &item)
{
    if (!FPostItems.empty() && FPostItems.front().Link->Item == item)
        SchedulePosting();
}

void TDdeSrvrConv::SchedulePosting()
{
    if (FPostItems.empty())
        return;
    FPostItems.pop_front();
    if (!FPostItems.empty())
        Announce(FPostItems.front());
    ArmPostTimer();
}

void TDdeSrvrConv::ArmPostTimer()
{
    if (FPostItems.empty())
        FPostTimer.stop();
    else
        FPostTimer.start();
}

DdeLog::TConvInfo TDdeSrvrConv::Info() const
{
    return {FPostItems.empty() ? 0 : 1, int(FPostItems.size()), 0, FNumber};
}

void TDdeSrvrConv::Announce(const TPosting &posting)
{
    TDdeServerItem &served = *posting.Link->Srvr;
    const bool echo = served.PokeEcho();
    DdeLog::TServerLogger::LogTransfer(echo ? DdeLog::ltEcho : DdeLog::ltTransmit, posting.Link->Item,
                                       DdeLines(posting.Text).value(0));
    DdeLog::TServerLogger::LogQuery(Info());
    if (!echo)
        DdeLog::TServerLogger::LogTransfer(DdeLog::ltRequest, posting.Link->Item, posting.Text);
    const bool noData = posting.Link->Flags & DdeLog::AdviseNoData;
    FManager.SendNotice(*this, posting.Link->Item, noData ? QString() : posting.Text);
    served.EchoSent();
}
