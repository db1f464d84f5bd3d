#include "remote/Local.ResStrings.h"

namespace Local {
namespace {
bool SameString(const QString &a, const QString &b)
{
    return a.constData() == b.constData();
}
} // namespace

void TResStrings::Insert(int resId, const QString &resString)
{
    if (resId == 0)
        return;
    if (FList.empty()) {
        FFirstId = resId;
        FList.emplace_back();
    } else if (resId < FFirstId) {
        for (; FFirstId > resId; --FFirstId)
            FList.emplace_front();
    } else if (resId - FFirstId >= int(FList.size())) {
        FList.resize(std::size_t(resId - FFirstId + 1));
    }
    TEntry &entry = FList[std::size_t(resId - FFirstId)];
    if (entry.Text == resString)
        return;
    // An empty text is never recognised, so a gap's filler is not worth keeping.
    if (!entry.Text.isEmpty()) {
        if (!entry.Former)
            entry.Former = std::make_unique<QStringList>();
        entry.Former->append(entry.Text);
    }
    entry.Text = resString;
}

QString TResStrings::Find(int resId) const
{
    if (FList.empty() || resId < FFirstId || resId - FFirstId >= int(FList.size()))
        return QString();
    return FList[std::size_t(resId - FFirstId)].Text;
}

int TResStrings::FindResId(const QString &resStr) const
{
    if (resStr.isEmpty())
        return 0;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const TEntry &entry = FList[i];
        if (SameString(entry.Text, resStr))
            return FFirstId + int(i);
        if (entry.Former)
            for (const QString &former : *entry.Former)
                if (SameString(former, resStr))
                    return FFirstId + int(i);
    }
    return 0;
}

void TResStrings::Clear()
{
    FList.clear();
    FFirstId = 0;
}

} // namespace Local
