#pragma once

#include "box/protocol/Sensor.Types.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

struct _xmlDoc;

// The list of measuring assemblies: the force sensors that can be fitted to a box, looked up by the
// sensor's identity for its model name, nominal force and whether it is a calibration device.
//
// The list is an XML document: root "assemblies", one "assembly" per sensor with the attributes "id"
// (the identity's IdNr), "vers" (optional: the identity's Revis; an element without it applies to every
// revision), "name", "fmax" (optional, newtons) and "cal" (optional, "True" for a calibration device).
// The program carries the resource "Sensors"; a file "Sensors.xml" in the common application-data
// folder replaces it as a whole, which is where the maker's assemblies are configured. Other users may
// be able to write that folder: the file counts only when it belongs to root or the program's user
// and not every user may change it; otherwise the traffic log says why the built-in list applies.
//
// Loaded on the first lookup. One object may be shared between threads: the box service's serves the
// main thread and the ticker, which names the sensor when a box comes online.
class TSensorInfo
{
public:
    TSensorInfo();
    ~TSensorInfo();
    TSensorInfo(const TSensorInfo &) = delete;
    TSensorInfo &operator=(const TSensorInfo &) = delete;

    // The model name, or IdNr in decimal when the list has none.
    QString Name(const TId &id);
    QString Name(uint16_t idNr);
    // The nominal force in newtons as text, "2000" when the list has none.
    QString Fmax(const TId &id);
    // Whether the assembly is a calibration device; false when unknown.
    bool Calib(const TId &id);

private:
    // The attribute's value for the identity, if the list has one.
    std::optional<QString> Find(const QString &attribute, const TId &id);
    // Loads the list once; the caller holds the lock. A list that cannot be read finds nothing.
    void Load();
    std::optional<QString> Select(const QString &path) const;

    std::mutex FLock;
    std::unique_ptr<_xmlDoc, void (*)(_xmlDoc *)> FDocument;
    bool FLoaded = false;
};
