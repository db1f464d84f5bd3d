#pragma once

#include "foundation/base/ClassesX.EnumInfo.h"
#include "foundation/base/ClassesX.IntObject.h"
#include "plugins/interface/PlugIn.Types.h"
#include "rurudov/Communications.h"

#include <QStringList>
#include <QTranslator>

#include <memory>

class TRegNode;

// The line rule of a label: none; only lines that start with "T:F" and hold two ";" from the fourth
// character on, less everything up to the second; only lines longer than Anzahl, less their first
// Anzahl characters.
MORV_ENUM(TFilter, filtNone, filtTNSemi, filtCount);

// The settings of the label plug-in: the field templates ("%n" stands for label line n), line and
// position (from 1) of the identification and of the serial number, the line rule and its count, and
// the longest time in milliseconds that one reading of the port may take.
struct TConfig
{
    QString Kunde;
    QString Objekt;
    QString System;
    QString Bem;
    std::int32_t IdLine = 0;
    std::int32_t IdPos = 0;
    std::int32_t SNLine = 0;
    std::int32_t SNPos = 0;
    TFilter Filter = filtNone;
    std::int32_t Anzahl = 0;
    std::int32_t ReadTime = 0;

    friend bool operator==(const TConfig &, const TConfig &) = default;
};

// The lines that the rule keeps, each less the part the rule removes. filtCount with a count of 0 or
// less removes every line.
QStringList FilterLines(const QStringList &lines, TFilter filter, int anzahl);
// Text split into lines at CR LF, CR or LF; a final line break opens no further line.
QStringList SplitLines(const QString &text);

// The label plug-in: reads a test label from a file or the label printer's serial port and hands the
// fields built from its lines to the host. Its settings live in the user hive under
// "Software\Quarnetix\Morvellant\Rurudov". One object while the library is loaded; every operation
// answers its failure as a result. Main thread only, starts no threads.
class TRurudov : public TNoRefCountIntObject, public IClientCmmd, public IClientData
{
public:
    TRurudov();
    ~TRurudov() override;

    const TConfig &Config() const { return FConfig; }
    const QString &FileName() const { return FFileName; }
    const TComm &Comm() const { return FComm; }
    // The lines of the last reading, after the rule.
    const QStringList &Strings() const { return FStrings; }
    // Takes over and stores the settings and the port's parameters (those out of range keep theirs).
    void Apply(const TConfig &config, const TCommParam &param);

    // Only index 0: "Rurudov Optionen", which opens the option dialog.
    TPiStatus SwitchLanguage(std::uint32_t locale) override;
    TPiResult<bool> GetMenu(std::int32_t menuIndex, TExtMenuItem &menu) override;
    TPiStatus HandleMenu(TMenuTag tag, IHostCommand *host) override;
    TPiStatus HandleEvent(TPiEvent event, std::int32_t info, IHostCommand *host) override;

    // With a label file false, else the port opens (or its failure is answered).
    TPiResult<bool> Connect(std::int32_t mode, IHostCommand *host) override;
    TPiStatus Disconnect(std::int32_t mode, IHostCommand *host) override;
    TPiStatus SetInfo(TWhatObject what, std::int32_t value) override;
    // woAnzahl reads the label again and answers the count of its lines after the rule.
    TPiResult<std::int32_t> GetInfo(TWhatObject what) override;
    TPiResult<bool> SetDataSet(TWhatStruct what, const QString &data) override;
    TPiResult<QString> GetDataSet(TWhatObject what) override;

private:
    void ReadLabel();
    QString Field(int line, int pos) const;
    [[noreturn]] void RaisePortError() const;
    void RunOptions(IHostCommand &host);

    TConfig FConfig;
    QString FFileName;
    std::unique_ptr<TRegNode> FRegNode;
    QStringList FStrings;
    TComm FComm;
    std::unique_ptr<QTranslator> FLanguage;
};

// The folder of the plug-in's forms in the resources of the library.
QString RurudovFormFolder();
