/*
 * Runs a template by driving one in-process object through fixed steps: clear, load, target and
 * option, data, execute, fetch the text. Processor creates the object on first use and keeps it
 * for later runs. Check turns a step's failure code into an exception, which ends the run there.
 */
#include "boxwindows/Calib.ZelProcRun.h"

#include "foundation/base/Exceptions.h"
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"
#include "foundation/xml/XmlDom.h"

namespace {

// The processor's failure as an exception of the caller.
void Check(const IZelProc &zep, HRESULT result)
{
    if (result < 0)
        throw Exception(zep.ErrorDescription());
}

// CreateFiles: write the target file, or only make the document for showing.
constexpr int CreateFilesAuto = 0;
constexpr int CreateFilesNever = 2;

} // namespace

TZelProcRun::TZelProcRun() = default;

// Defined here because destroying FObject needs the complete type IInProcObject, which the header
// only declares.
TZelProcRun::~TZelProcRun() = default;

IZelProc &TZelProcRun::Processor()
{
    if (!FZep) {
        std::unique_ptr<IInProcObject> object = CreateInProcObject(ZelProcProgId);
        auto *zep = static_cast<IZelProc *>(object->QueryInterface(IZelProc::IID));
        if (!zep)
            throw EInProcError(QStringLiteral("Die Klasse \"%1\" kennt die Schnittstelle IZelProc nicht")
                                   .arg(ZelProcProgId));
        // Stored only after the interface was found, so a failed attempt leaves both members null
        // and the next run tries again.
        FObject = std::move(object);
        FZep = zep;
    }
    return *FZep;
}

QString TZelProcRun::Run(const TTemplateJob &job)
{
    IZelProc &zep = Processor();
    // The object is reused, so a run starts by clearing it.
    Check(zep, zep.Clear());
    Check(zep, zep.LoadTemplate(job.Template));
    Check(zep, zep.put_Target(job.Target));
    Check(zep, zep.put_Option(CreateFiles, job.CreateFiles ? CreateFilesAuto : CreateFilesNever));
    if (job.Data)
        Check(zep, zep.AddSource(QString::fromUtf8(job.Data->Xml()), QString()));
    Check(zep, zep.Execute());
    QString html;
    Check(zep, zep.get_Text(html));
    return html;
}
