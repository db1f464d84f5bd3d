/*
 * Live makes a fake box answer measurement requests with the raw value the test has set, and the
 * constructor does this for both boxes and puts the spare one on the reference port.
 */
#include "boxwindows/tests/TwoBoxRig.h"

#include "box/protocol/Sensor.Types.h"
#include "boxwindows/tests/BoxMemory.h"

namespace {
void Live(TFakeBox &box, TOlderBox &older, std::atomic<int> &raw)
{
    older.SetStatus(smLong);
    older.SetParam(7, 5, rsValid, 1);
    // The value is loaded per request, so later changes show.
    box.StandingWith(jobMessung, [&raw](TFakeBox &peer, const TSegment &) {
        TMessung messung;
        messung.Messwert = int16_t(raw.load());
        messung.Rohwert = int16_t(raw.load());
        return peer.Frame(jobMessung, RecordBytes(messung));
    });
}
} // namespace

TwoBoxRig::TwoBoxRig() : BoxRig(bkOlder, true)
{
    older->SetVersion(71);
    spareOlder->SetVersion(71);
    KeepCalibration(box);
    Live(box, *older, mainRaw);
    Live(spareBox, *spareOlder, refRaw);
    ports.refPort = spareLine->SlavePath();
    options.SensRefType = btOTR2;
    options.StabZeit = 300;
}
