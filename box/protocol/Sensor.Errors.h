#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "foundation/base/Exceptions.h"

#include <array>
#include <memory>

// The box layer's one exception class, ESensor, with its error codes, the protocol errors of the
// frame layer and of the boxes, and the texts of the two box models' own error codes.

enum TError : uint8_t
{
    errNone,
    errNoPort,
    errNoBlue,
    errNoResp,
    errVers,
    errNoSens,
    errMode,
    errWaste,
    errNoise,
    errWait,
    errComm,
    errBusy,
    errShort,
    errSubst,
    errFrame,
    errCRC,
    errSize,
    errJob,
    errWrong,
    errMiss,
    errLen,
    errOp,
    errNumb,
    errBox,
    errData,
    errImplem,
    errNoValue,
    errOTR2,
    errOT3,
    errBoxOp,
    errNotOk
};

// The protocol error that a box reports (0 to 13) or that the frame reader finds.
enum TProtError : uint8_t
{
    errNothing,
    errJobImplem,
    errChecksum,
    errCommLen,
    errUndefJob,
    errNumber,
    errOverrun,
    errSubstit,
    errFrameData,
    errHeader,
    errTrailer,
    errSpooler,
    errSatzLeng,
    errUnkonwn
};

// The text of a protocol error; with a job letter "%s \"%s\"".
QString ProtErrorText(uint8_t protError, char job = 0);
// Texts of the box models' own error codes.
QString OTR2ErrorText(const TStatusInfo &info);
QString OT3ErrorText(uint8_t code);

// An operating-system error of a transport, carried as the inner exception of an ESensor. The code
// is an errno value; the serial layer reports a missing port as ENOENT, a port in use as EBUSY or
// EACCES, and a lost link as EIO, ENXIO, ENODEV or EBADF.
class EOSError : public Exception
{
public:
    EOSError(int errorCode, const QString &message);
    int ErrorCode() const override { return m_errorCode; }

    bool IsMissing() const;
    bool IsBusy() const;
    bool IsLost() const;

private:
    int m_errorCode;
};

// Error code record: the job letter of the frame concerned (0 when none), the error, and five bytes
// of detail read as one information byte, a status information, an error pair or a protocol error.
struct TErrCode
{
    char Job = 0;
    TError Error = errNone;
    std::array<uint8_t, 5> Detail{};

    uint8_t Info() const { return Detail[0]; }
    TStatusInfo Status() const { return DecodeRecord<TStatusInfo>(Detail); }
    TFehler Fehler() const { return DecodeRecord<TFehler>(Detail); }
    TProtError ProtErr() const { return static_cast<TProtError>(Detail[0]); }
};

class ESensor : public Exception
{
public:
    // A failure of the box layer without an error code (misuse of a record).
    explicit ESensor(const QString &message);
    ESensor(TError error, uint8_t info, std::shared_ptr<const Exception> inner = {});
    ESensor(TError error, const QString &info, std::shared_ptr<const Exception> inner = {});
    ESensor(TError error, char job);
    ESensor(TError error, TSensorNum sn);
    // The older model's status error: errOTR2 for a code above 13, else errBox.
    explicit ESensor(const TStatusInfo &info);
    // A refused read/write job: errBoxOp with the box's error pair.
    explicit ESensor(const TFehler &fehler);
    // The newer model's status error: errOT3 for a code above 13, else errBox.
    explicit ESensor(uint8_t fehler);
    explicit ESensor(TProtError protErr);
    ESensor(TProtError protErr, char job);

    const TErrCode &Code() const { return FCode; }
    TError Error() const { return FCode.Error; }
    const QString &Info() const { return FInfo; }
    const Exception *Inner() const override { return FInner.get(); }

    TJob Job() const { return FJob; }
    // Sets the job only while none is known and the value is a real job.
    void SetJob(TJob value);
    const QString &Version() const { return FVersion; }
    void SetVersion(const QString &value) { FVersion = value; }
    const QString &ModelName() const { return FModelName; }
    void SetModelName(const QString &value) { FModelName = value; }
    TSensorNum SensorNum() const { return FSensorNum; }
    void SetSensorNum(TSensorNum value) { FSensorNum = value; }

    // The message text from the fields; set as the message at construction.
    virtual QString ToString() const;

    bool Fatal() const;
    bool HasDialog() const;
    bool HasJobInMsg() const;
    bool IsBoxError() const;
    bool NoResponse() const;
    bool NoDevice() const;
    bool ComLost() const;
    bool NoConnect() const;
    bool IsWait() const;
    bool CanRetry() const;

private:
    void Build();

    TErrCode FCode;
    QString FInfo;
    TJob FJob = jobNull;
    QString FVersion;
    QString FModelName;
    TSensorNum FSensorNum = snMain;
    std::shared_ptr<const Exception> FInner;
};
