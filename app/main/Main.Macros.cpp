#include "app/main/Main.Macros.h"

#include "app/main/Main.Form.h"
#include "app/paint/Main.Charts.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/FormManager.h"

#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include <functional>
#include <map>

namespace {
void ShowForm(const QString &name)
{
    if (TFormManager *manager = TFormManager::Instance())
        manager->ShowForm(name, QString());
}

// The window's image on the default printer, scaled to the page.
void PrintForm(TFormMain &form)
{
    QPrinter printer;
    if (!printer.isValid())
        return;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const double scale = std::min(double(page.width()) / form.width(), double(page.height()) / form.height());
    painter.scale(scale, scale);
    form.render(&painter);
}

using TCommand = std::function<void(TFormMain &form, const QString &text, int number)>;

const std::map<QString, TCommand> &Commands()
{
    static const std::map<QString, TCommand> commands{
        // The client gets its answer at once; the file opens afterwards, and a file that does not load is
        // shown here as the user's own open shows it, since the client has no way to show it.
        {QStringLiteral("Open"),
         [](TFormMain &form, const QString &text, int) {
             QTimer::singleShot(0, &form, [&form, text] {
                 try {
                     form.OpenFile(text);
                 } catch (...) {
                     HandleApplicationException(std::current_exception());
                 }
             });
         }},
        {QStringLiteral("Save"), [](TFormMain &form, const QString &,
                                    int) { form.SaveMeasFile(form.Meas().MeasFile().WorkFileName()); }},
        {QStringLiteral("SaveAs"),
         [](TFormMain &form, const QString &text, int) { form.SaveMeasFile(text); }},
        {QStringLiteral("New"), [](TFormMain &form, const QString &, int) { form.NewFile(); }},
        {QStringLiteral("Print"), [](TFormMain &form, const QString &, int) { PrintForm(form); }},
        {QStringLiteral("Exit"), [](TFormMain &form, const QString &, int) { form.close(); }},
        {QStringLiteral("ExportText"),
         [](TFormMain &form, const QString &text, int) { form.OutputProtocol(0, ftTxt, text); }},
        {QStringLiteral("ExportEmf"),
         [](TFormMain &form, const QString &text, int) { form.OutputProtocol(0, ftEmf, text); }},
        {QStringLiteral("ExportPdf"),
         [](TFormMain &form, const QString &text, int) { form.OutputProtocol(0, ftPdf, text); }},
        {QStringLiteral("ExportPng"),
         [](TFormMain &form, const QString &text, int) { form.OutputProtocol(0, ftPng, text); }},
        {QStringLiteral("DefProps"),
         [](TFormMain &form, const QString &, int) { form.Meas().Rule().LoadDefProps(); }},
        {QStringLiteral("DefLimits"),
         [](TFormMain &form, const QString &, int) { form.Meas().Rule().LoadDefLimits(); }},
        {QStringLiteral("Recalc"), [](TFormMain &form, const QString &, int) { form.UpdateView(uvsRecalc); }},
        // Only the six chart slots exist; a number outside them (a text or no argument gives 0) would
        // reach past them.
        {QStringLiteral("Chart"),
         [](TFormMain &form, const QString &, int number) {
             if (number >= 1 && number <= 6)
                 form.ChartManager().SwitchSingle(number);
         }},
        {QStringLiteral("Details"),
         [](TFormMain &, const QString &, int) { ShowForm(QStringLiteral("Details")); }},
        {QStringLiteral("Measure"),
         [](TFormMain &form, const QString &, int) {
             form.RunWhenIdle([] { ShowForm(QStringLiteral("Measure")); });
         }},
    };
    return commands;
}
} // namespace

void ExecuteMacro(TFormMain &form, const QString &command, const QString &text, int number)
{
    const auto found = Commands().find(command);
    if (found == Commands().end())
        return;
    try {
        found->second(form, text, number);
    } catch (...) {
        // A macro client has no way to show a failure; the command simply did not happen.
    }
}

void SystemExecuteMacro(TFormMain &form, const QStringList &lines)
{
    if (const std::optional<TMacro> macro = ParseMacro(lines))
        ExecuteMacro(form, macro->Command, macro->Text, macro->Number);
}
