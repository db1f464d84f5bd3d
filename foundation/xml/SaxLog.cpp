/*
 * Passes the steps of reading and writing XML to one installed log. The pointer to it is shared by
 * all callers and atomic; the log is not owned here, so whoever installs it keeps it alive.
 * TSaxStatistics times a pass and sends its totals through TSaxLogger as the end step.
 */
#include "foundation/xml/SaxLog.h"

#include <QCoreApplication>

ISaxLog::~ISaxLog() = default;

void SetSaxLog(ISaxLog *log)
{
    TSaxLogger::FLog.store(log);
}

void TSaxLogger::Log(TSaxStep step, const QString &element, int level, int index)
{
    // Loaded once, so that the check and the call below use the same log even if SetSaxLog
    // exchanges it in between.
    ISaxLog *log = FLog.load();
    if (!log || !log->Enabled())
        return;
    switch (step) {
    case ssOpen:
    case ssClose:
    case ssSearch:
    case ssTask:
    case ssSkip:
        // An ssOpen at level 3 is logged at 2, an ssRead at level 3 stays at 3.
        --level;
        break;
    default:
        break;
    }
    log->Add(step, QStringLiteral("(%1.%2)").arg(element, QString::number(index)), level);
}

void TSaxLogger::LogDocument(TSaxStep step, const QString &name)
{
    ISaxLog *log = FLog.load();
    if (!log || !log->Enabled())
        return;
    QString text = QStringLiteral("Document: ") + name;
    if (step == ssEnd)
        text += QLatin1String("\r\n");
    log->Add(step, text, 0);
}

void TSaxLogger::AddSwitchStrings(QStringList &strings)
{
    strings << QStringLiteral("Read / Write") << QCoreApplication::translate("SaxLog", "Lesen und Schreiben")
            << QStringLiteral("Open / Close") << QCoreApplication::translate("SaxLog", "Öffnen und Schließen")
            << QStringLiteral("Missing") << QCoreApplication::translate("SaxLog", "Vermisste Elemente")
            << QStringLiteral("Task / Skip")
            << QCoreApplication::translate("SaxLog", "Element in Auftragsliste");
}

void TSaxStatistics::StartTimer()
{
    FTimer.Start();
}

void TSaxStatistics::StopTimer()
{
    FTimer.Stop();
}

void TSaxStatistics::LogEnd()
{
    // Stopped before the check, so the watch also ends without a log and building the text is not
    // counted.
    StopTimer();
    if (!TSaxLogger::Active())
        return;
    TSaxLogger::LogDocument(ssEnd, QStringLiteral("Time=%1ns, Elements=%2, Runs=%3, Starts=%4")
                                       .arg(FTimer.Time())
                                       .arg(FElemCount)
                                       .arg(FRunCount)
                                       .arg(FStartCount));
}
