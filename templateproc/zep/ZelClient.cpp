// A small client of the class "Velmora.ZelProc", as other programs use it: the object is created through
// its registration (the user's own or the machine's), an event sink hears the run, and the result goes to
// standard output. It also registers the library, as an installer does.
//
//   ZelClient --register [LIBRARY]     registers LIBRARY (default: "Velmora.so" beside the client)
//   ZelClient [--abort] TEMPLATE [SOURCE]...
//                                      runs TEMPLATE over the sources (XML texts or files) and prints the
//                                      result; --abort stops the run at its first progress event
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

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

    void OnGetSource(const QString &value, QVariant &, IZelEventInfo *) override
    {
        Err() << "OnGetSource " << value << Qt::endl;
    }
    void OnProgress(ProgressEnum progType, const QVariant &value, bool &abort) override
    {
        Err() << "OnProgress " << int(progType) << ' ' << value.toString() << Qt::endl;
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

int Fail(const IZelProc &zep, HRESULT result)
{
    Err() << QStringLiteral("Fehler 0x%1: ").arg(quint32(result), 8, 16, QLatin1Char('0'))
          << zep.ErrorDescription() << Qt::endl;
    return 2;
}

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

int RunTemplate(QStringList arguments)
{
    const bool abort = arguments.removeOne(QStringLiteral("--abort"));
    if (arguments.size() < 2) {
        Err() << "Aufruf: ZelClient [--abort] VORLAGE [QUELLE]..." << Qt::endl;
        return 1;
    }
    const std::unique_ptr<IInProcObject> object = CreateInProcObject(ZelProcProgId);
    auto *zep = static_cast<IZelProc *>(object->QueryInterface(IZelProc::IID));
    if (!zep) {
        Err() << "Das Objekt kennt die Schnittstelle IZelProc nicht" << Qt::endl;
        return 2;
    }
    TPrintingSink sink(abort);
    zep->Advise(&sink);
    HRESULT result = zep->Clear();
    if (result >= 0)
        result = zep->LoadTemplate(arguments[1]);
    for (int i = 2; i < arguments.size() && result >= 0; ++i)
        result = zep->AddSource(arguments[i], QString());
    if (result >= 0)
        result = zep->Execute();
    QString text;
    if (result >= 0)
        result = zep->get_Text(text);
    const int exitCode = result < 0 ? Fail(*zep, result) : 0;
    zep->Advise(nullptr);
    if (exitCode == 0)
        Out() << text << Qt::endl;
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    // The processor's web engine shares its graphics contexts only when asked before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    try {
        if (arguments.value(1) == QStringLiteral("--register"))
            return Register(arguments);
        return RunTemplate(arguments);
    } catch (const Exception &error) {
        Err() << error.message() << Qt::endl;
        return 2;
    }
}
