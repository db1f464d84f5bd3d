/*
 * Runs a page template over a log in a child session and returns the page as a document of its
 * own. Source and document are initialised before the log is added and shut down in reverse order
 * at the end.
 */
#include "templateproc/document/Zep.LogPage.h"

#include "foundation/base/Exceptions.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"

#include <QCoreApplication>
#include <QFile>

std::unique_ptr<TXMLDOMDocument> RenderLogPage(const TLogPage &page)
{
    TSession child;
    page.Session.AssignTo(child, {});
    child.Level = page.Level;
    child.CreateReports = TSession::ReportsNoHtml;
    child.Template = page.Template;
    TSource source(child);
    TInclude include(child);
    TDocument document(child, source, include);
    source.Init();
    document.Init();
    std::unique_ptr<TXMLDOMDocument> result;
    try {
        source.AddValue(QString::fromUtf8(page.Log.Xml()), QString());
        document.Load();
        if (document.Execute()) {
            result = std::make_unique<TXMLDOMDocument>();
            // Parsed anew from the output text, because the child's document ends with this
            // function while the caller keeps the page.
            result->LoadXml(document.Output().Result());
        }
        if (result && !page.Target.isEmpty() && page.Session.CanSaveFile(page.Target)) {
            page.Session.BeforeSaveFile(page.Target);
            QFile file(page.Target);
            if (!file.open(QIODevice::WriteOnly) || file.write(document.Output().Result()) < 0)
                throw EWriteError(QCoreApplication::translate(
                                      "Zep.LogPage", "Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                      .arg(page.Target, file.errorString()));
        }
    } catch (const std::exception &error) {
        // Errors collect in the child's log first. Dropping the result makes a page that rendered
        // but could not be written count as failed too, so the log is passed on below and the
        // caller gets nullptr.
        child.ErrorLog().Enter(error, nullptr);
        result.reset();
    }
    if (!result)
        page.Session.ErrorLog().Include(child.ErrorLog().Report());
    document.Done();
    source.Done();
    return result;
}
