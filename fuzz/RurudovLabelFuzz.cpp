// The label plug-in reads the text of a test label that a label printer or a file supplies, and fills
// the data items of the next measurement from its settings' field templates. Any label under any line
// rule, count, lines and positions must give its line count and every data item, and any field
// template must expand over its lines, never with a crash, a leak, undefined behaviour or a field that
// grows beyond what its template and the label's lines make. The settings live in the run's own user
// hive, the label in a file of the run.
#include "foundation/base/Exceptions.h"
#include "foundation/registry/Registry.h"
#include "fuzz/FuzzEnvironment.h"
#include "rurudov/Rurudov.Lines.h"
#include "rurudov/Rurudov.Main.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

QString LabelPath()
{
    return FuzzWorkPath(QStringLiteral("Etikett.txt"));
}

QString Text(FuzzedDataProvider &input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(200));
}

TRurudov *PlugIn = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    // The plug-in reads its label from the file its settings name.
    TRegistry reg;
    if (!reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Rurudov"), true))
        __builtin_trap();
    reg.WriteString(QStringLiteral("File"), LabelPath());
    static TRurudov plugIn;
    PlugIn = &plugIn;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the line rule, count, lines and positions, which are stored in the user hive
    // as the option dialog stores them (a hive opened for every value: only a changed choice is
    // stored). The field templates stay the stored ones; any template is expanded over the label's lines
    // as the data items are.
    const std::uint8_t choice = data[0];
    const std::int32_t counts[] = {0, 1, 4, 15, -1};
    const std::int32_t places[][4] = {{5, 7, 11, 1}, {1, 1, 2, 80}, {0, 0, -1, 0}, {40, 100, 3, 3}};
    TConfig config = PlugIn->Config();
    config.Filter = TFilter(choice % 3);
    config.Anzahl = counts[choice / 3 % 5];
    const std::int32_t *place = places[choice / 15 % 4];
    config.IdLine = place[0];
    config.IdPos = place[1];
    config.SNLine = place[2];
    config.SNPos = place[3];
    FuzzedDataProvider input(data + 1, size - 1);
    const QString lineTemplate = Text(input);
    const std::vector<std::uint8_t> label = input.ConsumeRemainingBytes<std::uint8_t>();
    if (!FuzzInputFile(LabelPath(), label.data(), label.size()))
        return 0;
    // Storing the settings opens the user hive for every value; most inputs keep them.
    if (!(config == PlugIn->Config()))
        PlugIn->Apply(config, PlugIn->Comm().Parameter());

    const TPiResult<std::int32_t> count = PlugIn->GetInfo(woAnzahl);
    FuzzCheck(!count.Failed && count.Value == PlugIn->Strings().size());
    qsizetype longest = 0;
    for (const QString &line : PlugIn->Strings())
        longest = std::max(longest, line.size());
    // Each placeholder ("%" and a digit) gives one line at most in place of its two characters or more.
    const auto fits = [longest](const QString &value, const QString &templateText) {
        return value.size() <= templateText.size() * std::max<qsizetype>(1, longest);
    };
    const struct
    {
        TWhatObject What;
        const QString &Template;
    } templated[] = {{woKunde, config.Kunde},
                     {woObjekt, config.Objekt},
                     {woSystem, config.System},
                     {woBemerk, config.Bem}};
    for (const auto &field : templated) {
        const TPiResult<QString> value = PlugIn->GetDataSet(field.What);
        FuzzCheck(!value.Failed && fits(value.Value, field.Template));
    }
    try {
        FuzzCheck(fits(ExpandLineTemplate(lineTemplate, PlugIn->Strings(), 1), lineTemplate));
    } catch (const EConvertError &) {
        // A placeholder beyond the largest line number.
    }
    for (const TWhatObject what : {woIdent, woSerie}) {
        const TPiResult<QString> value = PlugIn->GetDataSet(what);
        FuzzCheck(!value.Failed && value.Value.size() <= 80);
    }
    return 0;
}
