#pragma once

#include "app/main/Meas.Naming.h"
#include "app/options/Unit_Options.h"
#include "app/options/Upload.Settings.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/drivers/tests/FakeOt3.h"
#include "box/drivers/tests/OlderBox.h"
#include "box/protocol/tests/TrafficLogText.h"
#include "box/service/tests/ServiceFixture.h"
#include "boxwindows/BoxWindows.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Main.h"
#include "testsupport/WaitFor.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

// The program around the box windows: options in temporary hives, the main window's measurement filing
// into a temporary folder and named as the program names it, the traffic log as text, and the sensor service
// with the box of the test's choice in its main slot: the simulated box, or an older or a newer box played by
// the fake box over a real pseudo-terminal.
class BoxRig
{
public:
    enum TKind
    {
        bkSim,
        bkOlder,
        bkNewer
    };

    // withSpare: a second port with an older box of its own, for the choice of the device.
    explicit BoxRig(TKind kind = bkSim, bool withSpare = false);
    ~BoxRig();
    BoxRig(const BoxRig &) = delete;
    BoxRig &operator=(const BoxRig &) = delete;

    // The files filed into the measurement folder, with their paths below it.
    QStringList Files() const;
    // The older box's next measurements: a pulse of count samples at 500 Hz, stored compressed. The box
    // reports each as a sequence of one, and its slot table lists every measurement it stored.
    void OlderMeasurement(int count = 300);
    // The older box's next run is a sequence of one.
    void NextSingle();

    TempHives hives;
    TTrafficLogText log;
    QTemporaryDir folder;
    TOptions options;
    TUploadSettings settings{options};
    TMeasNaming naming;
    std::unique_ptr<TMeas> meas;
    TestPortOptions ports;
    TFakeBox box;
    std::optional<TOlderBox> older;
    std::optional<TFakeOt3> newer;
    std::unique_ptr<TFakeBoxPty> line;
    TFakeBox spareBox;
    std::optional<TOlderBox> spareOlder;
    std::unique_ptr<TFakeBoxPty> spareLine;
    std::unique_ptr<TBoxWindows> windows;
    std::atomic<int> storedVolume{0};
    // The texts of message boxes that no test answered within 2 s; the rig closes them and the test
    // fails.
    QStringList unanswered;

private:
    QTimer m_dialogWatch;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_seenFor;
};

// Closes every box window still open and lets their deferred deletions run.
void CloseBoxWindows();
