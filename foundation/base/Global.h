#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/PathUtils.h"
#include "foundation/base/Versions.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>

// Types and globals every part of the program shares.

// The standard a measurement is evaluated by. The ordinal is stored in files, test series and the
// registry: the order is fixed. richtGap1 to richtGap6 are reserved ordinals no standard uses;
// richtNil stands for no or an unknown standard.
MORV_ENUM(TRichtlinie, richtKein, richtKom, richtTutX, richtTutH, richtGap1, richtTutF, richtKfz1, richtKfz2,
          richtGap2, richtGap3, richtAufz, richtTutG, richtBahn, richtKomX, richtAuf2, richtGap4, richtGap5,
          richtGap6, richtAuf3, richtDB, richtBaX, richtTutI, richtBaX2, richtApta, richtTutA, richtKfz3,
          richtAuf4, richtKom2, richtAuf5, richtBaX3, richtBaX4, richtVDV, richtBaX5, richtBaX6, richtTutJ,
          richtNil);

// The rating of a result; the lowest rating in this order wins where ratings are combined.
MORV_ENUM(TValid, fUndef, fBad, fGood);

// The protocol loggers; their texts are Sensor, File, DDE, Data and Remote.
MORV_ENUM(TLoggerType, logSensor, logFile, logDDE, logData, logRemote);
using TLoggerTypeStrings = TEnumStrings<TLoggerType, TEnumFilterPrefix>;

// How a measurement follows a test series.
MORV_ENUM(TSyncMode, smNone, smDataBase, smExpress, smUnSync);

// The link of a measurement file to the result database; the stored form keeps the mode as one byte
// (the "sync type").
struct TSyncInfo
{
    std::int32_t DataSet = 0;
    TSyncMode SyncMode = smNone;

    friend bool operator==(const TSyncInfo &, const TSyncInfo &) = default;
};

// Facts about a measurement file.
struct TFileInfo
{
    QString FileName;
    QString FileVers;
    QString FileUser;
    QString FileApp;
    TFileProperties FileProp;
    TVersion AppVers; // the program that wrote the file
    TVersion QzVers;  // the file format
    TSyncInfo SyncInfo;
    bool Compress = false; // sample arrays stored compressed

    friend bool operator==(const TFileInfo &, const TFileInfo &) = default;
};
using PFileInfo = TFileInfo *;

// The codec of a stored sample array, and the packed bytes.
MORV_ENUM(TCodec, cdNone, cd1To8Bit, cd2To8BitOld, cd3To12Bit, cd2To8Bit);
using TPack = QByteArray;

// A short single-byte text of at most 63 characters in 64 bytes: a length byte, then the characters
// in Windows-1252, for records and registry values of fixed size. A longer text is cut to 63.
class string64
{
public:
    static constexpr int MaxLength = 63;

    string64() = default;
    string64(const QString &text);

    QString ToString() const;
    // The 64 stored bytes.
    QByteArray ToBytes() const;
    // From 64 stored bytes; a length byte above 63 or another size raises EConvertError.
    static string64 FromBytes(QByteArrayView bytes);

    friend bool operator==(const string64 &, const string64 &) = default;

private:
    std::array<std::uint8_t, 64> FBytes{};
};

// Progress of a long operation, shown by the window that runs it.
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void ProgressStart(int max) = 0;
    virtual void ProgressStep() = 0;
    virtual void ProgressDone() = 0;
};

// The program's general exception. It may carry the exception it was raised for.
class EMorvellant : public Exception
{
public:
    explicit EMorvellant(QString message, std::exception_ptr inner = nullptr);
    // The caught exception this one was raised for; null when there is none.
    std::exception_ptr InnerException() const { return FInner; }
    const std::exception *Inner() const override;

private:
    std::exception_ptr FInner;
};

// The grammatical gender of a German noun, for prompts that name a kind of record.
MORV_ENUM(TGender, genNEU, genMAL, genFEM);

// "Bitte wählen Sie ein/einen/eine <noun> aus"; empty for an unknown gender.
QString SelectPromptText(const QString &noun, TGender gender);
// "Bitte erstellen Sie ein/einen/eine <noun>"; empty for an unknown gender.
QString CreatePromptText(const QString &noun, TGender gender);
// "Messung <number>".
QString MeasurementCaption(int number);

// The program's version and folders, settled once on first use and only read afterwards. Folders end
// with "/"; the data folders hold the subfolder "Quarnetix/Morvellant/", which writers create when they
// first store a file. The base data folders are created when missing; a base folder that cannot be
// had leaves its part empty.
const TVersion &ProgramVersion();
// Major, two-digit minor and build of ProgramVersion(); empty without a version resource.
const QString &ProgramVersionText();
std::uint16_t ProgramBuild();
const QString &ProgramFolder();
const QString &UserDataFolder();
const QString &CommonDataFolder();

// Set by the start-up: the name given with "Instance=" (empty otherwise), the instance number (0
// while this is the only instance started so far, 2 to 9 for later ones; the first one changes its 0
// to 1 on the main thread when a second one announces itself) and the installation folder.
extern QString InstanceName;
extern std::atomic<int> InstanceNumber;
extern QString InstallFolder;
