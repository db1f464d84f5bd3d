#pragma once

#include <QString>

// Sends macro to the topic of a running program's DDE service (see DDE.Server.h) and waits at most
// timeoutMs for the service to take it. Answers false when no such service runs or the call failed;
// error then holds the bus's reason.
bool DdeExecute(const QString &service, const QString &topic, const QString &macro, QString *error = nullptr,
                int timeoutMs = 5000);
