/*
 * Sets up the eight items of the topic with their start values and answers commands poked into
 * Measuring as long as no other handler is installed. The constructor and Finish both go through
 * TakeCommands, so a handler that other code puts into OnPokeData lasts until Finish restores the
 * one from here.
 */
#include "app/main/DDE.Form.h"

#include "foundation/base/Global.h"
#include "foundation/dde/DDE.Manager.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("DDE.Form", text);
}

// An item's start value of one empty line, as clients have always read it.
const QStringList EmptyLine{QString()};
} // namespace

// Version must stay the first member declared: System() reads the conversation from it, and the
// other seven items are constructed with that.
TFormDDE::TFormDDE(TDdeMgr &server)
    : Version(server.Topic(QStringLiteral("System")), QStringLiteral("Version")),
      Measuring(System(), QStringLiteral("Measuring")),
      MeasState(System(), QStringLiteral("MeasState"), {QStringLiteral("Close")}),
      ObjectName(System(), QStringLiteral("ObjectName")),
      SerialNumber(System(), QStringLiteral("SerialNumber")),
      Force(System(), QStringLiteral("Force"), EmptyLine),
      Saved(System(), QStringLiteral("Saved"), {QStringLiteral("F")}),
      Error(System(), QStringLiteral("Error"), EmptyLine)
{
    Version.SetText(ProgramVersionText());
    TakeCommands();
}

TFormDDE::~TFormDDE() = default;

void TFormDDE::MeasuringPokeData(TDdeServerItem &)
{
    Error.SetText(Tr("Messfenster fehlt"));
}

void TFormDDE::TakeCommands()
{
    Measuring.OnPokeData = [this](TDdeServerItem &item) { MeasuringPokeData(item); };
}

void TFormDDE::Finish()
{
    TakeCommands();
    MeasState.SetText(QStringLiteral("Close"));
    for (TDdeServerItem *item : {&Measuring, &ObjectName, &SerialNumber, &Force, &Saved, &Error})
        item->Clear();
}
