/*
 * Reads a test label from a configured file or the serial port and builds the host's data fields
 * from its lines. The constructor binds the settings to a node and reads them. GetInfo with
 * woAnzahl reads, splits and filters the label into FStrings; GetDataSet then only looks into
 * FStrings, so a reading has to come first. With the port as source, Connect opens it before the
 * reading and Disconnect closes it. The option dialog edits copies, which Apply takes over and
 * stores. Port errors pass through RaisePortError, which gives them a text naming the port.
 */
#include "rurudov/Rurudov.Main.h"

#include "foundation/diagnostics/Language.h"
#include "foundation/registry/RegNode.h"
#include "foundation/startup/ProductKey.h"
#include "rurudov/Rurudov.Lines.h"
#include "rurudov/Rurudov.OptDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

namespace {
QString Tr(const char *text)
{
    // The German source text is the lookup key, so it is shown as it stands when no translator
    // knows it.
    return QCoreApplication::translate("Rurudov.Main", text);
}

QString SettingsKey()
{
    // The settings node and the port object are both given this key, so it is built in one place.
    return ProductKey() + QStringLiteral("\\Rurudov");
}

// The node of the settings, bound to config and fileName.
std::unique_ptr<TRegNode> SettingsNode(TConfig &config, QString &fileName)
{
    // Long enough for the longest label at the slowest baud rate, short enough not to hold the program.
    std::unique_ptr<TRegItem<>> items = std::make_unique<TRegItem<std::int32_t>>(
        QStringLiteral("ReadTime"), config.ReadTime, 3000, TRegFlags());
    // Each item takes over the chain built so far, so the list grows from its end and "File", made
    // last, becomes its head.
    items = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("Anzahl"), config.Anzahl, 15, TRegFlags(),
                                                     std::move(items));
    // Under this default rule Anzahl has no effect; FilterLines looks at it only for filtCount.
    items = std::make_unique<TRegItem<TFilter>>(QStringLiteral("Filter"), config.Filter, filtTNSemi,
                                                TRegFlags(), std::move(items));
    items = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("SNPos"), config.SNPos, 1, TRegFlags(),
                                                     std::move(items));
    items = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("SNLine"), config.SNLine, 11, TRegFlags(),
                                                     std::move(items));
    items = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("IdPos"), config.IdPos, 7, TRegFlags(),
                                                     std::move(items));
    items = std::make_unique<TRegItem<std::int32_t>>(QStringLiteral("IdLine"), config.IdLine, 5, TRegFlags(),
                                                     std::move(items));
    // The line numbers in the templates, like IdLine and SNLine, count from 1 over the lines that
    // the filter rule has kept, not over the raw label.
    items = std::make_unique<TRegItem<QString>>(QStringLiteral("Bemerkung"), config.Bem,
                                                QStringLiteral("%12 %13\r\n%14 %15\r\n%6 %7"), TRegFlags(),
                                                std::move(items));
    items =
        std::make_unique<TRegItem<QString>>(QStringLiteral("System"), config.System,
                                            QStringLiteral("%4 %5  %8 %9"), TRegFlags(), std::move(items));
    items = std::make_unique<TRegItem<QString>>(QStringLiteral("Objekt"), config.Objekt,
                                                QStringLiteral("%10 %11"), TRegFlags(), std::move(items));
    items = std::make_unique<TRegItem<QString>>(QStringLiteral("Kunde"), config.Kunde,
                                                QStringLiteral("%1 %2"), TRegFlags(), std::move(items));
    items = std::make_unique<TRegItem<QString>>(QStringLiteral("File"), fileName, QString(), TRegFlags(),
                                                std::move(items));
    return std::make_unique<TRegNode>(HKEY_CURRENT_USER, SettingsKey(), TRegFlags(), std::move(items));
}

// The port object's defaults of the plug-in; one stop bit, as eight data bits need.
TCommParam DefaultParam()
{
    TCommParam param;
    param.Port = QStringLiteral("/dev/ttyS1");
    param.InQueue = 1024;
    return param;
}

constexpr TCommTimeouts LabelTimeouts{10, 1, 1, 1, 50};
constexpr int LabelBuffer = 1024;
// The most a label may hold, from the port or a file; a port that never stays quiet ends here.
constexpr int LabelLimit = 64 * 1024;

// The library file this code lives in.
QString LibraryFile()
{
    // dladdr finds the module that contains a given address. The static anchor is part of this
    // library, so the answer is the library's own file and not the host program. An unknown
    // address gives an empty string.
    Dl_info info{};
    static const char anchor = 0;
    return dladdr(&anchor, &info) && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QString();
}
} // namespace

QString RurudovFormFolder()
{
    return QStringLiteral(":/Rurudov/forms");
}

QStringList SplitLines(const QString &text)
{
    // CR LF stands first among the alternatives, so the pair counts as one break; matched singly
    // it would add an empty line and shift the line numbers after it.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Only one empty entry goes: "a\n\n" gives "a" and "". Empty text splits into a single empty
    // entry and so ends as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Walks the lines once and keeps their order. Dropped lines leave no gap, so the templates and
// Field number the kept lines afresh. A filter value outside the three cases keeps nothing.
QStringList FilterLines(const QStringList &lines, TFilter filter, int anzahl)
{
    QStringList kept;
    for (const QString &line : lines) {
        switch (filter) {
        case filtNone:
            kept << line;
            break;
        case filtTNSemi: {
            if (!line.startsWith(QLatin1String("T:F")))
                break;
            // The search starts behind "T:F". In "T:F;1;Kunde" the semicolons are at 3 and 5, so
            // the text from 6 on, "Kunde", is kept.
            const qsizetype first = line.indexOf(QLatin1Char(';'), 3);
            const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(';'), first + 1);
            // Without a second semicolon the line is dropped; with nothing behind it an empty line
            // is kept and still counts.
            if (second >= 0)
                kept << line.mid(second + 1);
            break;
        }
        case filtCount:
            // The comparison is strict: with a count of 15, a line of 15 characters is dropped and
            // one of 16 leaves its last character. Counts below 1 are shut out because every line
            // would otherwise pass or mid would get a negative start.
            if (anzahl >= 1 && line.size() > anzahl)
                kept << line.mid(anzahl);
            break;
        }
    }
    return kept;
}

// The node holds on to FConfig and FFileName, so both must stay declared before FRegNode: they are
// then built before it and destroyed after it.
TRurudov::TRurudov()
    : FRegNode(SettingsNode(FConfig, FFileName)), FComm(DefaultParam(), LabelTimeouts, SettingsKey())
{
    FRegNode->Read();
}

TRurudov::~TRurudov()
{
    // QCoreApplication keeps only a pointer to the translator, so it is taken out before the
    // member frees it.
    if (FLanguage)
        QCoreApplication::removeTranslator(FLanguage.get());
}

void TRurudov::Apply(const TConfig &config, const TCommParam &param)
{
    // The node is bound to FConfig, so the new values have to be in place before Write stores
    // them.
    FConfig = config;
    FComm.SetParameter(param);
    FRegNode->Write();
}

TPiStatus TRurudov::SwitchLanguage(std::uint32_t locale)
{
    return PlugInCall([&] {
        // The former translator goes first, whatever follows: with German, an unknown locale or no
        // loadable module the texts fall back to the German source.
        if (FLanguage) {
            QCoreApplication::removeTranslator(FLanguage.get());
            FLanguage.reset();
        }
        const QString abbreviation = LocaleAbbreviation(locale);
        if (abbreviation.isEmpty() || IsGermanLocale(locale))
            return;
        // The language module lies beside the library: "Rurudov_FRA.qm" or "Rurudov_FR.qm".
        const QFileInfo library(LibraryFile());
        auto module = std::make_unique<QTranslator>();
        // The full abbreviation is tried before its first two letters, so a module for the exact
        // language wins over the general one.
        for (const QString &name : {abbreviation, abbreviation.left(2)})
            if (module->load(library.absolutePath() + QStringLiteral("/Rurudov_") + name +
                             QStringLiteral(".qm"))) {
                QCoreApplication::installTranslator(module.get());
                // Moving the unique_ptr leaves the translator at the same address, so the pointer
                // just installed stays valid.
                FLanguage = std::move(module);
                return;
            }
    });
}

TPiResult<bool> TRurudov::GetMenu(std::int32_t menuIndex, TExtMenuItem &menu)
{
    return PlugInCall([&] {
        if (menuIndex != 0)
            return false;
        menu.Caption.Assign(Tr("Rurudov Optionen"));
        menu.Hint.Assign(Tr("Einstellungen für Rurudoven"));
        menu.ImageIndex = 43;
        // HandleMenu recognises the entry by this tag, so the two values must stay the same.
        menu.Tag = 0;
        return true;
    });
}

TPiStatus TRurudov::HandleMenu(TMenuTag tag, IHostCommand *host)
{
    return PlugInCall([&] {
        if (tag == 0 && host)
            RunOptions(*host);
    });
}

void TRurudov::RunOptions(IHostCommand &host)
{
    // The dialog gets copies of the settings and port parameters, so leaving it without OK changes
    // nothing here. It lives on the stack and has to outlast ExecDialog, which gets its address.
    TOptDialog dialog(FConfig, FComm.Parameter());
    const int result =
        PlugInValue(host.ExecDialog(QStringLiteral("TRurudovDlg"), RurudovFormFolder(), &dialog));
    if (result == 1)
        Apply(dialog.Config, dialog.Param);
}

TPiStatus TRurudov::HandleEvent(TPiEvent, std::int32_t, IHostCommand *)
{
    return {};
}

// To be called only from a catch block: std::current_exception is what supplies the cause, which
// is then passed on inside the new error. Code 2 reports a missing port, 5 a port in use, and any
// other code, or an error of another type, the general text.
void TRurudov::RaisePortError() const
{
    const std::exception_ptr inner = std::current_exception();
    const auto *error = dynamic_cast<const ECommError *>(ExceptionOf(inner));
    const int code = error ? error->ErrorCode() : 0;
    const char *text = code == 2   ? "Der Port \"%1\" für den Rurudov-Drucker ist nicht vorhanden."
                       : code == 5 ? "Der Port \"%1\" für den Rurudov-Drucker ist schon belegt."
                                   : "Der Port \"%1\" für den Rurudov-Drucker ist nicht verfügbar.";
    throw EPlugInError(Tr(text).arg(FComm.Parameter().Port), inner);
}

TPiResult<bool> TRurudov::Connect(std::int32_t, IHostCommand *)
{
    return PlugInCall([&] {
        // With a label file the port is not touched, so the plug-in also works where no such port
        // exists.
        if (!FFileName.isEmpty())
            return false;
        try {
            FComm.Open();
        } catch (const ECommError &) {
            RaisePortError();
        }
        return true;
    });
}

TPiStatus TRurudov::Disconnect(std::int32_t, IHostCommand *)
{
    return PlugInCall([&] { FComm.Close(); });
}

TPiStatus TRurudov::SetInfo(TWhatObject, std::int32_t)
{
    return {};
}

void TRurudov::ReadLabel()
{
    // Cleared before anything can fail, so that after a failed reading GetDataSet cannot hand out
    // fields of the label before.
    FStrings.clear();
    QString text;
    if (!FFileName.isEmpty()) {
        QFile file(FFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EPlugInError(
                Tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(FFileName, file.errorString()));
        text = QString::fromUtf8(file.read(LabelLimit));
        // A file of exactly LabelLimit bytes is at its end here and gives no warning; one byte
        // more does, and the first LabelLimit bytes are still used.
        if (!file.atEnd())
            qCWarning(lcRurudov).noquote()
                << Tr("Die Datei \"%1\" ist nach %2 Bytes abgeschnitten").arg(FFileName).arg(LabelLimit);
    } else {
        QByteArray bytes;
        try {
            // A stored time of 0 or less is raised to 1, so the reading always gets a positive
            // limit.
            bytes = FComm.Read(LabelBuffer, LabelLimit, std::max(FConfig.ReadTime, 1));
        } catch (const ECommError &) {
            RaisePortError();
        }
        // The label from the port ends at its first NUL byte; whatever was received behind it is
        // dropped. A file is taken without this cut.
        const qsizetype nul = bytes.indexOf('\0');
        text = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    }
    FStrings = FilterLines(SplitLines(text), FConfig.Filter, FConfig.Anzahl);
}

TPiResult<std::int32_t> TRurudov::GetInfo(TWhatObject what)
{
    return PlugInCall([&]() -> std::int32_t {
        // Other questions are answered with 0 and must not reach ReadLabel, which would replace
        // the lines already read.
        if (what != woAnzahl)
            return 0;
        ReadLabel();
        return std::int32_t(FStrings.size());
    });
}

TPiResult<bool> TRurudov::SetDataSet(TWhatStruct, const QString &)
{
    return {};
}

// Line and position count from 1. A line that does not exist or a start behind its end gives an
// empty text, and a position below 1 counts as 1. At most 80 characters are returned: position 7
// takes characters 7 to 86.
QString TRurudov::Field(int line, int pos) const
{
    if (line < 1 || line > FStrings.size())
        return QString();
    const QString &text = FStrings.at(line - 1);
    const qsizetype start = std::max(pos, 1) - 1;
    return start >= text.size() ? QString() : text.mid(start, 80);
}

TPiResult<QString> TRurudov::GetDataSet(TWhatObject what)
{
    // Works on the lines of the last woAnzahl request and reads nothing itself. Without lines the
    // placeholders vanish but the text between them stays, so "%1 %2" gives a single space.
    return PlugInCall([&] {
        switch (what) {
        case woKunde:
            return ExpandLineTemplate(FConfig.Kunde, FStrings, 1);
        case woObjekt:
            return ExpandLineTemplate(FConfig.Objekt, FStrings, 1);
        case woSystem:
            return ExpandLineTemplate(FConfig.System, FStrings, 1);
        case woBemerk:
            return ExpandLineTemplate(FConfig.Bem, FStrings, 1);
        case woIdent:
            return Field(FConfig.IdLine, FConfig.IdPos);
        case woSerie:
            return Field(FConfig.SNLine, FConfig.SNPos);
        default:
            return QString();
        }
    });
}
