#pragma once

#include "foundation/base/Global.h"
#include "foundation/base/Versions.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>

class IRemoteClient;

// The binary contract between the program and its plug-in libraries, compiled into both sides. A
// plug-in is a shared library that exports, with C linkage, CheckPlugInVers, GetFileVersion and
// QueryInterface, and hands out two interfaces of its one object. The interfaces are abstract classes
// whose virtual operations keep the order declared here; nothing counts references and neither side
// ever deletes an object of the other. Texts cross as QString, whose memory the shared Qt library
// manages for either side; the menu record keeps its fixed layout of 528 bytes with one-byte
// enumerations and its short texts in Windows-1252.
//
// No C++ exception crosses the boundary: every operation catches what its side raises and answers it
// as a failed result with the message (PlugInCall); the caller raises it again as EPlugInError
// (PlugInValue). Main thread only, calls are synchronous.

// The interface version that the program and its plug-ins speak.
constexpr std::int32_t PlugInInterfaceVersion = 9;

// A menu tag of a plug-in, 0 to 99: the host folds plug-in number and tag into one command number.
using TMenuTag = std::uint8_t;
constexpr TMenuTag MaxMenuTag = 99;

// Host events: piUpdate asks for the state of the entry whose tag is Info; piBoxState reports the
// measuring box's state in the low byte of Info and the rating in the next byte; piUpload reports
// stored uploads (Info 0).
enum TPiEvent : std::uint8_t
{
    piUpdate,
    piBoxState,
    piUpload
};
// Commands a plug-in asks the host to run.
enum TCommand : std::uint8_t
{
    cmdNothing,
    cmdStartMeas,
    cmdSaveMeas
};
// The data items: customer, object, system, person, remark, identification number, serial number,
// box, sensor, calibration, adjustment, count of data lines, number.
enum TWhatObject : std::uint8_t
{
    woKunde,
    woObjekt,
    woSystem,
    woPerson,
    woBemerk,
    woIdent,
    woSerie,
    woBox,
    woSensor,
    woKalib,
    woJustage,
    woAnzahl,
    woNummer
};
// What the receiver of a data item does with it.
enum TWhatAction : std::uint8_t
{
    waQuery,
    waAppend,
    waUpdate
};

// A data item with its action, passed by value.
struct TWhatStruct
{
    TWhatObject Objekt = woKunde;
    TWhatAction Aktion = waAppend;
};

// A short text of the menu record: one length byte and up to 255 characters of Windows-1252.
struct TShortString
{
    std::uint8_t Length = 0;
    char Text[255] = {};

    QString ToString() const;
    // Characters that Windows-1252 lacks become "?"; a longer text is cut to 255 characters.
    void Assign(QStringView text);
};

// One menu entry of a plug-in. The host fills the defaults before it asks, so a plug-in sets only what
// differs. ShortCut is a key code with the shift bits 0x2000 (Shift), 0x4000 (Ctrl), 0x8000 (Alt).
struct TExtMenuItem
{
    std::int32_t Menu = 1;
    TShortString Caption;
    TShortString Hint;
    std::int32_t ImageIndex = -1;
    std::uint16_t ShortCut = 0;
    TMenuTag Tag = 0;
    bool Visible = true;
    bool Enabled = true;
    std::uint8_t Padding[3] = {};
};

static_assert(sizeof(TPiEvent) == 1 && sizeof(TCommand) == 1 && sizeof(TWhatObject) == 1 &&
              sizeof(TWhatAction) == 1 && sizeof(bool) == 1);
static_assert(sizeof(TWhatStruct) == 2 && offsetof(TWhatStruct, Aktion) == 1);
static_assert(sizeof(TVersion) == 8 && offsetof(TVersion, Minor) == 2 && offsetof(TVersion, Revis) == 4 &&
              offsetof(TVersion, Build) == 6);
static_assert(sizeof(TShortString) == 256);
static_assert(std::is_standard_layout_v<TExtMenuItem> && sizeof(TExtMenuItem) == 528);
static_assert(offsetof(TExtMenuItem, Menu) == 0 && offsetof(TExtMenuItem, Caption) == 4 &&
              offsetof(TExtMenuItem, Hint) == 260 && offsetof(TExtMenuItem, ImageIndex) == 516 &&
              offsetof(TExtMenuItem, ShortCut) == 520 && offsetof(TExtMenuItem, Tag) == 522 &&
              offsetof(TExtMenuItem, Visible) == 523 && offsetof(TExtMenuItem, Enabled) == 524);

// The error raised on one side for a failure that the other side handed back, and the plug-in's own
// errors.
class EPlugInError : public EMorvellant
{
public:
    using EMorvellant::EMorvellant;
};

// What every operation across the boundary answers: the value, or the message of the error that the
// callee caught instead.
struct TPiStatus
{
    bool Failed = false;
    QString Error;
};
template <class T>
struct TPiResult : TPiStatus
{
    T Value{};
};

namespace PlugInDetail {
// The message of the exception being handled; for one that is no std::exception a general text.
QString CurrentMessage(const std::exception_ptr &error);
} // namespace PlugInDetail

// Runs body, the inside of an operation, and answers its value, or the failure with the message of
// whatever it raised.
template <class F>
auto PlugInCall(F &&body) noexcept
{
    using TValue = std::invoke_result_t<F>;
    using TResult = std::conditional_t<std::is_void_v<TValue>, TPiStatus, TPiResult<TValue>>;
    TResult result;
    try {
        if constexpr (std::is_void_v<TValue>)
            body();
        else
            result.Value = body();
    } catch (...) {
        result.Failed = true;
        result.Error = PlugInDetail::CurrentMessage(std::current_exception());
    }
    return result;
}

// Raises EPlugInError with the message of a failed status.
void PlugInCheck(const TPiStatus &status);
// The value of a result, or EPlugInError with its message.
template <class T>
T PlugInValue(TPiResult<T> result)
{
    PlugInCheck(result);
    return std::move(result.Value);
}

// What the host offers a plug-in; passed into every call that needs it and never kept beyond it.
class IHostCommand
{
public:
    // Runs a host command; true when it was delivered.
    virtual TPiResult<bool> ExecCmd(TCommand value, std::int32_t info) = 0;
    // Shows the dialog whose form "<ClassName>.ui" lies in the resource folder resInst (":/..."),
    // modally, its events to client; answers the modal result.
    virtual TPiResult<std::int32_t> ExecDialog(const QString &className, const QString &resInst,
                                               IRemoteClient *client) = 0;
    // Asks for a file name to save to (format: a file kind of the program); true when confirmed,
    // fileName then holds the choice.
    virtual TPiResult<bool> ExecSaveDlg(const QString &title, std::uint8_t format, QString &fileName) = 0;
    // The host program's folder, ending with "/".
    virtual TPiResult<QString> GetAppPath() = 0;
    // A database connection for the database details of the program's error reports.
    virtual TPiStatus SetConnection(const QSqlDatabase &connection) = 0;
    // Asks the host to rebuild the plug-in menu entries.
    virtual TPiStatus UpdateMenu() = 0;

protected:
    ~IHostCommand() = default;
};

// The command side of a plug-in.
class IClientCmmd
{
public:
    // Switches the plug-in's texts to the language of the locale (a Windows locale identifier).
    virtual TPiStatus SwitchLanguage(std::uint32_t locale) = 0;
    // Fills entry menuIndex (0, 1, 2 ...); false when there is no such entry.
    virtual TPiResult<bool> GetMenu(std::int32_t menuIndex, TExtMenuItem &menu) = 0;
    virtual TPiStatus HandleMenu(TMenuTag tag, IHostCommand *host) = 0;
    virtual TPiStatus HandleEvent(TPiEvent event, std::int32_t info, IHostCommand *host) = 0;

protected:
    ~IClientCmmd() = default;
};

// The data side of a plug-in.
class IClientData
{
public:
    // Starts a data exchange; true when the plug-in's source is ready.
    virtual TPiResult<bool> Connect(std::int32_t mode, IHostCommand *host) = 0;
    virtual TPiStatus Disconnect(std::int32_t mode, IHostCommand *host) = 0;
    virtual TPiStatus SetInfo(TWhatObject what, std::int32_t value) = 0;
    // A number item; woAnzahl is the count of data lines available (0 = none).
    virtual TPiResult<std::int32_t> GetInfo(TWhatObject what) = 0;
    virtual TPiResult<bool> SetDataSet(TWhatStruct what, const QString &data) = 0;
    // A text item; empty when the plug-in has none.
    virtual TPiResult<QString> GetDataSet(TWhatObject what) = 0;

protected:
    ~IClientData() = default;
};

// The exports of a plug-in library, found by these names.
extern "C" {
// True exactly for the interface version 9.
using TCheckPlugInVers = bool (*)(std::int32_t version);
// The library's own file version from its version resource; all zero without one.
using TGetFileVersion = void (*)(TVersion *version);
// Sets both to nullptr, then to the interfaces of the plug-in's one object when it exists.
using TQueryInterface = void (*)(IClientCmmd **cmmd, IClientData **data);
}
