// Series templates come from other desks, mail and older program versions. Any bytes loaded as a
// template (the tagged form ".qzr" when they start as a tagged file does, else the XML form ".qzrx")
// must end in a template or the loader's own error, never in a crash, a leak or undefined behaviour.
// A template that loaded must save again, over its own file (which keeps what the program does not
// know) and as a new file; what was saved must load, and save and load again to the same points,
// options and remark.
#include "foundation/base/Exceptions.h"
#include "fuzz/FuzzEnvironment.h"
#include "measurement/Rule.Classes.h"
#include "series/Series.Template.h"

#include <QFile>

#include <cstdint>
#include <memory>

namespace {

// The load of the file; nullptr when the loader refused it with its own error.
std::unique_ptr<ITemplate> Loaded(const QString &path)
{
    std::unique_ptr<ITemplate> loaded = TTemplate::Create(path);
    try {
        loaded->LoadFile(path);
    } catch (const Exception &) {
        return nullptr;
    }
    return loaded;
}

// What a template holds, as one text per part.
QStringList Content(ITemplate &made)
{
    QStringList parts{QString::number(made.GetReportType()), QString::number(made.GetNoEditPunkte()),
                      made.GetRouting()};
    if (const PRule &rule = made.GetRule())
        parts << QString::number(rule->Richtlinie()) << rule->Bemerkung;
    for (const PPunkt &point : made.Punkte())
        parts << point->Name() << point->Messpunkt() << QString::number(point->PointType())
              << QString::number(point->Manuell());
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    TPunkt::CreateOwnerList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bool tagged = size >= 2 && data[0] == 'Q' && data[1] == 'Z';
    const QString path = FuzzWorkPath(tagged ? QStringLiteral("input.qzr") : QStringLiteral("input.qzrx"));
    const QString copy = FuzzWorkPath(tagged ? QStringLiteral("copy.qzr") : QStringLiteral("copy.qzrx"));
    QFile::remove(copy);
    if (!FuzzInputFile(path, data, size))
        return 0;
    if (const std::unique_ptr<ITemplate> loaded = Loaded(path)) {
        loaded->SaveFile(copy);
        loaded->SaveFile(path);
        // A template saved once holds what the program keeps of it (blank points, for one, are not
        // saved); from there on saving and loading change nothing.
        const std::unique_ptr<ITemplate> saved = Loaded(copy);
        FuzzCheck(saved != nullptr);
        const QStringList content = Content(*saved);
        saved->SaveFile(copy);
        for (const QString &again : {path, copy}) {
            const std::unique_ptr<ITemplate> reloaded = Loaded(again);
            FuzzCheck(reloaded && Content(*reloaded) == content);
        }
    }
    // The templates' points stay in the owner list while the series is open.
    TPunkt::ClearOwnerList();
    return 0;
}
