#include "remote/Local.ResStrings.h"

#include <QLoggingCategory>

namespace Local {
namespace {
Q_LOGGING_CATEGORY(lcLocal, "morv.remote.local")

bool SameString(const QString &a, const QString &b)
{
    return a.constData() == b.constData();
}
} // namespace

bool TResStrings::Insert(int resId, const QString &resString)
{
    if (resId == 0)
        return false;
    // The tool's records come from outside: an identifier no resource string of the program can have
    // must neither cost memory nor stand for a text.
    if (resId < FirstResId || resId > LastResId) {
        qCWarning(lcLocal).noquote() << QStringLiteral(
                                            "Text-Kennung %1 des Lokalisierungs-Tools liegt außerhalb "
                                            "von %2 bis %3 und wird verworfen")
                                            .arg(resId)
                                            .arg(FirstResId)
                                            .arg(LastResId);
        return false;
    }
    TEntry &entry = FList[resId];
    if (entry.Text == resString)
        return true;
    // An empty text is never recognised, so it is not worth keeping.
    if (!entry.Text.isEmpty()) {
        if (!entry.Former)
            entry.Former = std::make_unique<QStringList>();
        entry.Former->append(entry.Text);
    }
    entry.Text = resString;
    return true;
}

QString TResStrings::Find(int resId) const
{
    const auto found = FList.find(resId);
    return found == FList.end() ? QString() : found->second.Text;
}

int TResStrings::FindResId(const QString &resStr) const
{
    if (resStr.isEmpty())
        return 0;
    for (const auto &[id, entry] : FList) {
        if (SameString(entry.Text, resStr))
            return id;
        if (entry.Former)
            for (const QString &former : *entry.Former)
                if (SameString(former, resStr))
                    return id;
    }
    return 0;
}

void TResStrings::Clear()
{
    FList.clear();
}

} // namespace Local
