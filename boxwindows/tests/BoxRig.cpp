#include "boxwindows/tests/BoxRig.h"

#include "box/service/Sensor.Service.h"
#include "boxwindows/Sensor.Form.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.BoxStandards.h"

#include <QApplication>
#include <QDirIterator>
#include <QPointer>

BoxRig::BoxRig(TKind kind, bool withSpare)
{
    InstallBoxStandards();
    log.Open(QStringLiteral("Traffic.log"));
    options.Load({QStringLiteral("Morvellant")});
    options.SensPath = folder.path() + QStringLiteral("/Messungen");
    meas = std::make_unique<TMeas>(richtKein, settings);
    auto manager = std::make_unique<TDeviceManager>(ports);
    if (kind == bkSim) {
        SetDebugFlags(TDebugFlags{debugSensorSimulation});
        ports.simulation = true;
        options.SensType = btSim;
    } else {
        if (kind == bkOlder)
            older.emplace(box);
        else
            newer.emplace(box);
        options.SensType = kind == bkOlder ? btOTR2 : btOT3;
        line = std::make_unique<TFakeBoxPty>(box);
        ports.port = line->SlavePath();
        std::vector<TComPort> comPorts{{line->SlavePath(), {}, btNone, false, 0, {}}};
        if (withSpare) {
            spareOlder.emplace(spareBox);
            spareLine = std::make_unique<TFakeBoxPty>(spareBox);
            comPorts.push_back({spareLine->SlavePath(), {}, btNone, false, 0, {}});
        }
        manager->AddClassManager(std::make_unique<TestComManager>(*manager, std::move(comPorts)));
    }
    TDeviceManager::Install(std::move(manager));
    TSensorServer::Install(std::make_unique<TSensorServer>(options));
    windows = std::make_unique<TBoxWindows>(options, *meas);
}

BoxRig::~BoxRig()
{
    CloseBoxWindows();
    windows.reset();
    TSensorServer::Uninstall();
    TDeviceManager::Uninstall();
    SetDebugFlags({});
}

QStringList BoxRig::Files() const
{
    QStringList files;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder.path()).relativeFilePath(it.next()));
    files.sort();
    return files;
}

void CloseBoxWindows()
{
    std::vector<QPointer<TFormSensor>> forms;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFormSensor *>(widget))
            forms.emplace_back(form);
    for (const QPointer<TFormSensor> &form : forms)
        delete form.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
