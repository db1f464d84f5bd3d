/*
 * Builds the surroundings of the box windows for one test and takes them down again. The
 * constructor installs the device manager before the sensor server and creates the windows last;
 * the destructor goes the opposite way. Meanwhile a timer watches for message boxes nobody
 * answers, so that a test cannot hang in one. The measurement helpers set what the older fake box
 * reports next.
 */
#include "boxwindows/tests/BoxRig.h"

#include "box/service/Sensor.Service.h"
#include "boxwindows/Sensor.Form.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.BoxStandards.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QPointer>

#include <cmath>

BoxRig::BoxRig(TKind kind, bool withSpare)
{
    log.Open(QStringLiteral("Traffic.log"));
    options.Load({QStringLiteral("Morvellant")});
    options.SensPath = folder.path() + QStringLiteral("/Messungen");
    meas = std::make_unique<TMeas>(richtKein, settings, nullptr, &naming);
    auto manager = std::make_unique<TDeviceManager>(ports);
    if (kind == bkSim) {
        // The debug flags are global, so the destructor clears them for the next test.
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
        // Patient ports: a machine under load must not turn a slow reply into a box error.
        std::vector<const TFakeBoxPty *> lines{line.get()};
        if (withSpare) {
            spareOlder.emplace(spareBox);
            spareLine = std::make_unique<TFakeBoxPty>(spareBox);
            lines.push_back(spareLine.get());
        }
        manager->AddClassManager(std::make_unique<TestComManager>(*manager, std::vector<TComPort>{}, lines));
    }
    TDeviceManager::Install(std::move(manager));
    TSensorServer::Install(std::make_unique<TSensorServer>(options, BoxStandardFamilyOf, nullptr));
    windows = std::make_unique<TBoxWindows>(options, *meas);
    m_dialogWatch.setInterval(100);
    QObject::connect(&m_dialogWatch, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Another box, or none, restarts the clock: a message box counts as unanswered once it has
        // stayed the active one for 2 s.
        if (!box || box != m_seen) {
            m_seen = box;
            m_seenFor.start();
            return;
        }
        if (m_seenFor.elapsed() < 2000)
            return;
        unanswered.append(box->text() + QLatin1Char(' ') + box->informativeText());
        // Ends the box's own event loop, so the test runs on and the destructor can report the
        // text.
        box->reject();
    });
    m_dialogWatch.start();
}

BoxRig::~BoxRig()
{
    m_dialogWatch.stop();
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'|').toStdString();
    // The forms work with the box windows object, so they are deleted before it.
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

void BoxRig::OlderMeasurement(int count)
{
    TSamples curve(std::size_t(count), 0);
    // Half a sine wave: with 300 samples it starts at 0 and peaks at 1600 for i = 150.
    for (int i = 0; i < count; ++i)
        curve[std::size_t(i)] = int16_t(1600 * std::sin(M_PI * i / count));
    older->SetParam(14, 0, 3 << 8, 4); // rate code 3: 500 Hz
    older->SetMeasurement(curve, cd2To8Bit, 50);
    // The slot table below reads this at each request, so a later call with another count changes
    // the volume of the slots listed from then on.
    storedVolume = count;
    NextSingle();
    // The box deletes what it is told to (the options delete uploaded measurements).
    box.Standing(jobLoeschen, {});
    box.StandingWith(jobBelegung, [this](TFakeBox &peer, const TSegment &) {
        TBelegung table;
        // Slot 0 stays empty. A last number of 3 fills slots 1 to 3, and numbers beyond the
        // table's size are cut off.
        const int last = int(older->Param(1, 2).value_or(0));
        for (int k = 1; k <= last && k < int(TBelegung::Count); ++k)
            table.Items[std::size_t(k)] = {{uint8_t(k), 0}, uint16_t(storedVolume.load())};
        return peer.Frame(jobBelegung, RecordBytes(table));
    });
}

void BoxRig::NextSingle()
{
    older->SetParam(1, 5, 0, 1);
}

void CloseBoxWindows()
{
    // Deleting one form may take another with it; the guarded pointer is then null and its delete
    // does nothing.
    std::vector<QPointer<TFormSensor>> forms;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFormSensor *>(widget))
            forms.emplace_back(form);
    for (const QPointer<TFormSensor> &form : forms)
        delete form.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
