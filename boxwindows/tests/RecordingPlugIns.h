#pragma once

#include "boxwindows/BoxWindows.h"

#include <QMap>
#include <QStringList>

#include <functional>

// The program's plug-ins as the box windows meet them: what a window asks is recorded in Calls, the
// texts it hands over in Sent. Plug-in 1 connects; the production-database plug-in is on and connects
// while Production is set, and answers a text with Answer and its numbers and texts from Infos and
// Texts.
class RecordingPlugIns : public IBoxPlugIns
{
public:
    bool Connect(int id, int mode) override
    {
        Calls << QStringLiteral("connect %1 %2").arg(id).arg(mode);
        return id == 1 || (id == ProductionPlugIn && Production);
    }
    void Disconnect(int id, int mode) override
    {
        Calls << QStringLiteral("disconnect %1 %2").arg(id).arg(mode);
    }
    void HandleEvent(TPiEvent event, int info) override
    {
        if (event == piBoxState)
            States << info;
    }
    void SetCommandTarget(TCommandTarget target) override
    {
        Target = std::move(target);
        Calls << (Target ? QStringLiteral("target") : QStringLiteral("no target"));
    }
    bool Exist(int id) const override { return id == ProductionPlugIn && Production; }
    int GetInfo(int id, TWhatObject what) override
    {
        Calls << QStringLiteral("info %1 %2").arg(id).arg(what);
        return Exist(id) ? Infos.value(what) : 0;
    }
    QString GetData(int id, TWhatObject what) override
    {
        Calls << QStringLiteral("data %1 %2").arg(id).arg(what);
        return Exist(id) ? Texts.value(what) : QString();
    }
    bool SetData(int id, TWhatAction action, TWhatObject what, const QString &data) override
    {
        Calls << QStringLiteral("set %1 %2 %3").arg(id).arg(action).arg(what);
        Sent << data;
        return Exist(id) && Answer && Answer(action, what);
    }

    bool Production = false;
    std::function<bool(TWhatAction, TWhatObject)> Answer;
    QMap<int, int> Infos;
    QMap<int, QString> Texts;
    QStringList Calls;
    QStringList Sent;
    QList<int> States;
    TCommandTarget Target;
};
