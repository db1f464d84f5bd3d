#pragma once

#include "box/drivers/Sensor.Capabilities.h"
#include "box/drivers/Sensor.Setup.h"
#include "box/protocol/Sensor.Types.h"

#include <memory>
#include <mutex>

class IBoxOptions;
class TSensor;
class TSensorComm;

// The driver factory of one box slot: knows which box model the slot expects, creates the driver class
// of that model, creates another one when a box of another model family comes online, and keeps the
// detected model of the real boxes in the options (SensType for the main slot, SensRefType for the
// reference slot) so that the next start expects it again.
//
// Driver classes: the older model's TSensorOTR2 serves btNone, btOTR2 and btOTR2_2, the newer model's
// TSensorOT3 btOT3 (it keeps its sequence numbering in the options), the simulated box's TSensorSim btSim.
// The factory is the one place that knows the models, one row each in its table (Sensor.Factory.cpp):
// what the windows show of a box follows its capabilities, which the driver answers once the box is
// online, and Capabilities by the model before.
//
// Threads: the slot's ticker (Ticker, GetSensor, under the slot lock) and the main thread (Swap,
// SetBoxType) meet in the factory's own lock. The options are read and written on the main thread only:
// a model detected by the ticker is stored by a call queued to the main thread.
class TSensorFactory
{
public:
    // Reads the expected model from the options (main thread); every driver it makes gets the setup.
    TSensorFactory(TSensorNum sn, IBoxOptions &options, TDriverSetup setup);

    // What a box of the model can do before it is online (the description of its driver class); a model
    // outside TBoxType's values answers as btNone.
    static TBoxCapabilities Capabilities(TBoxType model);

    TSensorNum Sn() const { return FSn; }
    TBoxType BoxType() const;
    bool Online() const;

    // The expected model := the slot's option.
    void LoadBoxType();
    // A real model that differs from the slot's option is stored there and the options saved, on the
    // main thread; btNone and btSim are never stored. A failed save goes to SensorErrorDialog.
    void SaveBoxType();
    // A model other than btNone becomes the expected one; btNone keeps it, except that an expected
    // simulated box falls back to the option's model.
    void SetBoxType(TBoxType value);
    // The driver of the expected model on box; a model without a driver class raises EMorvellant
    // "Unknown Box Type". Sets the conversation's model.
    std::unique_ptr<TSensor> GetSensor(TSensorComm &box);
    // The factory's part of a ticker cycle: follows the model that a box coming online reports and
    // replaces the driver when that model is of another family.
    void Ticker(TSensorComm &box, std::unique_ptr<TSensor> &sensor);
    // Exchanges the online flag and the expected model with the other slot's factory.
    void Swap(TSensorFactory &other);

private:
    void DoSetBoxType(TBoxType value);
    std::unique_ptr<TSensor> CreateSensor(TSensorComm &box);
    void QueueSave(TBoxType model);

    mutable std::recursive_mutex FLock;
    TSensorNum FSn;
    TBoxType FBoxType = btNone;
    bool FOnline = false;
    IBoxOptions &FOptions;
    TDriverSetup FSetup;
};
