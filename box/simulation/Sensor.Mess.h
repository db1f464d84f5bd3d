#pragma once

#include "box/protocol/Sensor.Types.h"

#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

// Turns a force profile (a small XML document of curve segments) into sample arrays at a sampling
// rate. The simulated box plays the force samples; the firmware debugger sends them into a box.
//
// The document's root (any name) has the attributes "Zeit" (lengths in milliseconds instead of
// samples) and "Skalar" (a factor on every length). Of its first two child nodes, "Kraft" fills the
// force array ("Newton": values in newtons, stored as sixteenths; "Skalar": a factor on the values)
// and "Weg" the travel array ("Faktor": a factor on the values). Inside a channel the segments
// "Konstant", "Rampe", "Ausgleich", "Diskret", "Kurve", "Wiederholung" and "Rauschen" append samples;
// any other element groups its children.
//
// Numbers are read in the machine format ('.' as decimal separator); "a+b" reads as a plus a random
// share of b, drawn anew at every read. Every computation of a profile with random shares or noise
// gives a slightly different curve. Each thread draws from its own generator.
//
// One owner; not shared between threads.
class TSensorMess
{
public:
    TSensorMess();
    ~TSensorMess();

    // Loads a profile; a file that cannot be read or parsed leaves an empty document, on which a
    // computation gives empty arrays.
    void LoadFromFile(const QString &fileName);
    void LoadFromText(const QString &text);
    // The text of an embedded profile ("EN81", "VERLAUF1"); empty for another name.
    static QString EmbeddedProfile(const QString &name);

    // Computes the arrays from the loaded document; rate in hertz. A sample outside the 16-bit range
    // or a channel of more than 65535 samples (what a box can store of one measurement) raises
    // ERangeError before the segment's samples are made; the arrays keep what came before.
    void CalcSignals(double rate);

    // Force in the box's raw unit (1/16 N with "Newton"), travel as the profile gives it.
    const TSamples &Kraft() const { return FKraft; }
    const TSamples &Weg() const { return FWeg; }
    // Force divided by 16, truncated towards zero; built on first request after a computation.
    const TSamples &RKraft();

private:
    void Channel(_xmlNode *channel);
    void Group(_xmlNode *group, TSamples &samples, double factor);
    void Segment(_xmlNode *segment, TSamples &samples, double factor);
    void Curve(_xmlNode *segment, TSamples &samples, double factor, int count, double begin, double end);
    void Noise(_xmlNode *segment, TSamples &samples, double factor);

    TSamples FKraft;
    TSamples FWeg;
    TSamples FRKraft;
    double FPegel = 0;
    double FZeit = 1;
    std::unique_ptr<_xmlDoc, void (*)(_xmlDoc *)> FDocument;
};
