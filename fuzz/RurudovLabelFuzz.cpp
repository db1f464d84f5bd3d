// The label plug-in reads the text of a test label that a label printer or a file supplies, and fills
// the data items of the next measurement from its settings' field templates. Any label under any
// settings (line rule and count, templates, lines and positions) must give its line count and every
// data item or the plug-in's own failure, never a crash, a leak, undefined behaviour or a field that
// grows beyond what its template and the label's lines make. The settings live in the run's own user
// hive, the label in a file of the run.
#include "foundation/registry/Registry.h"
#include "fuzz/FuzzEnvironment.h"
#include "rurudov/Rurudov.Main.h"

#include <QDir>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const QTemporaryDir &WorkFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

QString LabelPath()
{
    return QDir(WorkFolder().path()).filePath(QStringLiteral("Etikett.txt"));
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
    FuzzedDataProvider input(data, size);
    TConfig config;
    config.Filter = TFilter(input.ConsumeIntegralInRange(0, 2));
    config.Anzahl = input.ConsumeIntegralInRange(-2, 40);
    config.IdLine = input.ConsumeIntegralInRange(-2, 40);
    config.IdPos = input.ConsumeIntegralInRange(-2, 100);
    config.SNLine = input.ConsumeIntegralInRange(-2, 40);
    config.SNPos = input.ConsumeIntegralInRange(-2, 100);
    config.Kunde = Text(input);
    config.Objekt = Text(input);
    config.System = Text(input);
    config.Bem = Text(input);
    const std::vector<std::uint8_t> label = input.ConsumeRemainingBytes<std::uint8_t>();
    if (!FuzzInputFile(LabelPath(), label.data(), label.size()))
        return 0;
    PlugIn->Apply(config, PlugIn->Comm().Parameter());

    const TPiResult<std::int32_t> count = PlugIn->GetInfo(woAnzahl);
    Check(!count.Failed && count.Value == PlugIn->Strings().size());
    qsizetype longest = 0;
    for (const QString &line : PlugIn->Strings())
        longest = std::max(longest, line.size());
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
        // Each placeholder ("%" and a digit) gives one line at most in place of its two characters or more.
        Check(value.Failed || value.Value.size() <= field.Template.size() * std::max<qsizetype>(1, longest));
    }
    for (const TWhatObject what : {woIdent, woSerie}) {
        const TPiResult<QString> value = PlugIn->GetDataSet(what);
        Check(!value.Failed && value.Value.size() <= 80);
    }
    return 0;
}
