// A small client of the class "Velmora.ZelProc", as other programs use it: the object is created through
// its registration (the user's own or the machine's), an event sink hears the run, and the result goes to a
// file or to standard output. It also registers the library, as an installer does. The usage text below says
// how it is called.
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"
#include "templateproc/browser/BrowserUtils.Engine.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/zep/Zep.Options.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Help prints this text to standard output, a wrong command line prints it to standard error. The
// three options it names as deciding a target are the ones TRunCall::HasTarget tests, so the two
// have to change together.
const char *const Usage =
    "Aufruf:\n"
    "  ZelClient --register [BIBLIOTHEK]\n"
    "      registriert BIBLIOTHEK (ohne Angabe \"Velmora.so\" neben dem Client) wie ein "
    "Installationsprogramm\n"
    "  ZelClient [--abort] [--output DATEI] [--option NAME=WERT]... VORLAGE [QUELLE]...\n"
    "      wendet VORLAGE auf die Quellen an (XML-Texte, Dateien oder was der Prozessor sonst als Quelle\n"
    "      liest). Mit --output wird das Ergebnis in DATEI geschrieben, ihre Endung bestimmt die Art\n"
    "      (.htm, .txt, .mht, .pdf, .png, ...); ohne --output und ohne Option, die ein Ziel bestimmt\n"
    "      (OutputPath, DefaultTarget, CreateFiles), wird keine Datei geschrieben und das Ergebnis als Text\n"
    "      ausgegeben.\n"
    "      --option setzt eine Option des Prozessors bei ihrem Namen, z. B. MaxLevel=5 oder\n"
    "      CommandTimeout=10000 (mehrfach möglich).\n"
    "      --abort bricht den Lauf beim ersten Fortschrittsereignis ab.\n"
    "  ZelClient --help\n"
    "      zeigt diese Hilfe.\n";

// One stream for the whole process, built on first use. Qt::endl flushes it; text written without
// it, such as Usage, leaves the buffer at the latest when the static stream is destroyed at exit.
QTextStream &Out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &Err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Writes every event to standard error.
class TPrintingSink : public IZelProcEvents
{
public:
    explicit TPrintingSink(bool abort) : FAbort(abort) {}

    // Only logs the request: the argument for the source stays untouched, so the client never
    // supplies one itself.
    void OnGetSource(const QString &value, QVariant &, IZelEventInfo *) override
    {
        Err() << "OnGetSource " << value << Qt::endl;
    }
    void OnProgress(ProgressEnum progType, const QVariant &value, bool &abort) override
    {
        Err() << "OnProgress " << int(progType) << ' ' << value.toString() << Qt::endl;
        // Answered anew at each event, so with --abort the very first one already asks for the end
        // of the run.
        abort = FAbort;
    }
    void OnTransform(int level, const QString &templateFile, const QString &target) override
    {
        Err() << "OnTransform " << level << ' ' << templateFile << ' ' << target << Qt::endl;
    }
    void OnSaveFile(int level, const QString &fileName) override
    {
        Err() << "OnSaveFile " << level << ' ' << fileName << Qt::endl;
    }
    void OnErrors(int level, int count) override
    {
        Err() << "OnErrors " << level << ' ' << count << Qt::endl;
    }

private:
    bool FAbort;
};

// The cast to quint32 gives the usual eight hex digits: E_FAIL, which is -2147467259 as a signed
// number, prints as 0x80004005. The return value is the exit code for a failed run.
int Fail(const IZelProc &zep, HRESULT result)
{
    Err() << QStringLiteral("Fehler 0x%1: ").arg(quint32(result), 8, 16, QLatin1Char('0'))
          << zep.ErrorDescription() << Qt::endl;
    return 2;
}

// The arguments still include the program name and the switch, so a given library is at index 2.
// The line printed afterwards looks the library up by its program id instead of echoing the
// argument, and so shows what was registered.
int Register(const QStringList &arguments)
{
    const QString library =
        arguments.size() > 2
            ? arguments[2]
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Velmora.so"));
    RegisterServer(library);
    Out() << ZelProcProgId << " -> " << InProcLibraryOf(ZelProcProgId) << Qt::endl;
    return 0;
}

// A run as its command line describes it.
struct TRunCall
{
    bool Abort = false;
    QString Output;
    std::vector<std::pair<TOption, QString>> Options;
    QString Template;
    QStringList Sources;
    // Whether the caller says where the result goes; without, no file is written.
    bool HasTarget() const
    {
        if (!Output.isEmpty())
            return true;
        // The option's presence decides, not its value: any CreateFiles=... given by the caller
        // counts as a decision and keeps RunTemplate from setting its own.
        for (const auto &[option, value] : Options)
            if (option == optOutputPath || option == optDefaultTarget || option == optCreateFiles)
                return true;
        return false;
    }
};

// The call, or nullopt after the reason went to standard error.
std::optional<TRunCall> ParseRunCall(QStringList arguments)
{
    TRunCall call;
    arguments.removeFirst();
    // Switches are read only up to the first argument without "--". That one is the template, and
    // all that follows is a source, even if it begins with "--".
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString flag = arguments.takeFirst();
        if (flag == QLatin1String("--abort")) {
            call.Abort = true;
            continue;
        }
        // --abort takes no value and is done by now; the other two need one, so a switch at the
        // end of the line is refused here, before takeFirst would run on an empty list.
        if (arguments.isEmpty() || (flag != QLatin1String("--output") && flag != QLatin1String("--option"))) {
            Err() << "Unbekannter oder unvollständiger Schalter: " << flag << Qt::endl << Usage;
            return std::nullopt;
        }
        const QString value = arguments.takeFirst();
        if (flag == QLatin1String("--output")) {
            // Made absolute against the client's current folder, so that the target does not
            // depend on which folder the processor resolves relative names against.
            call.Output = QDir::current().absoluteFilePath(value);
            continue;
        }
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        TOption option = optNothing;
        // "MaxLevel=5" has its sign at index 8: the name is the first 8 characters, the value
        // starts at 9. Only the first sign splits, so a value may contain more of them, and it may
        // be empty. A missing sign (-1) or an empty name (0) is refused, as are the two
        // placeholder identifiers even if Decode knows their names.
        if (equals <= 0 || !TOptionStrings::Decode(value.left(equals), option) || option == optNothing ||
            option == optReserved) {
            Err() << "Unbekannte Option: " << value << Qt::endl << Usage;
            return std::nullopt;
        }
        call.Options.emplace_back(option, value.mid(equals + 1));
    }
    if (arguments.isEmpty()) {
        Err() << Usage;
        return std::nullopt;
    }
    call.Template = arguments.takeFirst();
    call.Sources = arguments;
    return call;
}

int RunTemplate(const TRunCall &call)
{
    // The object is owned here; the interface pointer is only borrowed from it and must not be
    // deleted.
    const std::unique_ptr<IInProcObject> object = CreateInProcObject(ZelProcProgId);
    auto *zep = static_cast<IZelProc *>(object->QueryInterface(IZelProc::IID));
    if (!zep) {
        Err() << "Das Objekt kennt die Schnittstelle IZelProc nicht" << Qt::endl;
        return 2;
    }
    // Declared after the object and therefore destroyed before it, which is why the sink has to be
    // disconnected before the function returns.
    TPrintingSink sink(call.Abort);
    zep->Advise(&sink);
    // From here on each step runs only while the result is not negative, so the first failure
    // skips the rest and is the one reported. Clear comes first because it resets the session, and
    // options set before it could be lost.
    HRESULT result = zep->Clear();
    // Without a place for the result the processor would write it beside the template, which may be a
    // folder of the installed program.
    if (result >= 0 && !call.HasTarget())
        result = zep->put_Option(CreateFiles, int(cfNever));
    for (const auto &[option, value] : call.Options)
        if (result >= 0)
            result = zep->put_Option(OptionEnum(option), value);
    if (result >= 0 && !call.Output.isEmpty())
        result = zep->put_Target(call.Output);
    if (result >= 0)
        result = zep->LoadTemplate(call.Template);
    for (const QString &source : call.Sources)
        if (result >= 0)
            result = zep->AddSource(source, QString());
    if (result >= 0)
        result = zep->Execute();
    QString text;
    if (result >= 0 && call.Output.isEmpty())
        result = zep->get_Text(text);
    // The error is reported while the object still exists; the text is printed only after a run
    // without failure and only when no output file was named.
    const int exitCode = result < 0 ? Fail(*zep, result) : 0;
    zep->Advise(nullptr);
    if (exitCode == 0 && call.Output.isEmpty())
        Out() << text << Qt::endl;
    return exitCode;
}

// PDF and pictures are rendered by the web engine in widgets; without a display they are rendered
// offscreen.
void PrepareDisplay()
{
    // A platform chosen by the caller is kept, even an empty one, while a display variable that is
    // set but empty counts as no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareHeadlessEngine();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin from the
    // environment.
    PrepareDisplay();
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    try {
        // value(1) yields an empty string when there is no argument, where an index would be out
        // of range.
        if (arguments.value(1) == QLatin1String("--help")) {
            Out() << Usage;
            return 0;
        }
        if (arguments.value(1) == QLatin1String("--register"))
            return Register(arguments);
        const std::optional<TRunCall> call = ParseRunCall(arguments);
        // Exit codes: 0 for success, 1 for a command line that could not be read, 2 for a failure
        // of the object or an exception.
        return call ? RunTemplate(*call) : 1;
    } catch (const Exception &error) {
        Err() << error.message() << Qt::endl;
        return 2;
    }
}
