/*
 * Sets up the session, source, document and output that the output tests share, and wraps a body
 * into a full template for each run.
 */
#include "OutputFixture.h"

const char *const SampleBody =
    "<div style=\"position:absolute;left:0;top:0;width:100px;height:50px;background:#ff0000\"/>"
    "<h1 style=\"margin-top:80px\">Schließkraft</h1><p zel:content=\"concat('Tür ', 4)\">x</p>";

OutputFixture::OutputFixture()
{
    session.ProcVersion = QStringLiteral("2.52.65");
    session.TargetPath().SetByCall(dir.path());
    source.Init();
    document.Init();
    document.SetOutput(&output);
}

OutputFixture::~OutputFixture()
{
    // The output is declared after the document and so destroyed before it; without this the
    // document would be left pointing at a dead object.
    document.SetOutput(nullptr);
}

QString OutputFixture::Template(const QString &body)
{
    return QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                          "<title zel:content=\"'Prüfbericht'\">x</title></head><body style=\"margin:0\">") +
           body + QStringLiteral("</body></html>");
}

void OutputFixture::Run(const QString &target, const QString &body)
{
    session.TargetName().SetByCall(target);
    document.SetText(Template(body));
    document.Execute();
}
