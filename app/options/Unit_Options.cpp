/*
 * Binds the stored options to registry values, loads and saves them through one chain of nodes,
 * and keeps the upload number in step between running instances. The constructor builds the chain
 * from references to the object's own fields, so a read fills the fields and a write takes its
 * values from them. Load has to run before the options are used, since until then the fields hold
 * their plain initial values and not the defaults named in the tree. Save and SaveCommon both end
 * in Write and differ only in whether nodes 2 and 3 take part. SetUpLoadNr is the announcing side
 * of the upload number, ImportUploadNr the receiving one.
 */
#include "app/options/Unit_Options.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/InstanceMessage.h"
#include "foundation/base/Numerics.h"
#include "foundation/registry/RegBinary.h"
#include "foundation/registry/RegList.h"
#include "foundation/registry/RegistryEx.h"
#include "foundation/startup/ProductKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

// The stored binary form of the page margins: four 32-bit edges. The measurement index is stored as
// its two record bytes (its layout in Sensor.Types.h).
template <>
struct TRegBinary<TRect, void>
{
    static constexpr bool Defined = true;
    // Four edges of four bytes each. Encode and Decode must keep the same edge order (left, top,
    // right, bottom), or margins already stored would come back with their sides exchanged.
    static constexpr int Size = 16;
    static void Encode(const TRect &value, char *bytes)
    {
        const std::array<qint32, 4> edges = {value.Left, value.Top, value.Right, value.Bottom};
        TRegBinary<std::array<qint32, 4>>::Encode(edges, bytes);
    }
    static TRect Decode(const char *bytes)
    {
        const auto edges = TRegBinary<std::array<qint32, 4>>::Decode(bytes);
        return {edges[0], edges[1], edges[2], edges[3]};
    }
};

namespace {

// The layout of the stored options that this program writes.
constexpr qint32 CurrentRegID = 1;

// The message code of a new upload number.
constexpr int UploadNumberMessage = 3;

// The item works on data itself, so the field has to live as long as the tree. T is deduced from
// data and dflt alike, which is why a default is spelled quint32(1000): a bare 1000 is an int and
// would not compile. Names are UTF-8 because of "Ränder" and "GültFarbe".
template <class T>
std::unique_ptr<TRegItem<>> Item(const char *name, T &data, const T &dflt, TRegFlags flags = {})
{
    return std::make_unique<TRegItem<T>>(QString::fromUtf8(name), data, dflt, flags);
}

// The new node owns next, its successor on the same level, so a chain has to be built from its
// last node forward. Sub-keys are added with Append instead.
std::unique_ptr<TRegNode> MakeNode(const QString &key, TRegFlags flags,
                                   std::vector<std::unique_ptr<TRegItem<>>> items,
                                   std::unique_ptr<TRegNode> next = {})
{
    auto node = std::make_unique<TRegNode>(HKEY_CURRENT_USER, key, flags, nullptr, nullptr, std::move(next));
    for (auto &item : items)
        node->Append(std::move(item));
    return node;
}

// Collects the items by moving them. A braced list would not do, as its elements are const and a
// unique_ptr cannot be copied out of them.
template <class... Items>
std::vector<std::unique_ptr<TRegItem<>>> Chain(Items... items)
{
    std::vector<std::unique_ptr<TRegItem<>>> chain;
    (chain.push_back(std::move(items)), ...);
    return chain;
}

// Compares the whole word without regard to case: "-Auto" and "/auto" match "Auto", "-Automatic"
// does not. Entry 0 is the program itself and is skipped.
bool HasSwitch(const QStringList &arguments, const QString &word)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if ((argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'))) &&
            argument.mid(1).compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Widens to 64 bits before taking the absolute value, because -2147483648 has no positive
// counterpart in 32 bits; that one result is left to CheckedNarrow.
qint32 Magnitude(qint32 value)
{
    return CheckedNarrow<qint32>(qAbs(qint64(value)));
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("TOptions", text);
}

} // namespace

// A name takes precedence over the number. Without a name, instance 3 gets the product key
// followed by "-3", while numbers below 2 share the plain product key.
QString InstanceKey(int instanceNumber, const QString &instanceName)
{
    if (!instanceName.isEmpty())
        return ProductKey() + QLatin1Char('-') + instanceName;
    if (instanceNumber >= 2)
        return ProductKey() + QLatin1Char('-') + QString::number(instanceNumber);
    return ProductKey();
}

// Builds the tree from back to front, node 3 first, because each node takes ownership of the one
// after it.
TOptions::TOptions() : FBroadcast([](int code, qint32 value) { BroadcastAppMessage(code, value); })
{
    const TSensFlags sensDefault = {sfAutoDelete, sfOpenLast, sfCompress};
    const TDisplFlags displAll = {dfSaveBounds, dfShowLogo,   dfShowValid,
                                  dfShowHint,   dfStatusHint, dfSaveStyle};
    const TExpFlags expAll = {efHeader, efCompany, efProperties, efSensor, efResults, efData};

    // The export sections have a value name of their own: stored options of older programs keep the
    // export folder under "ExportOpt", and one name cannot hold both.
    auto display =
        MakeNode(ProductKey(), rfSwitch0,
                 Chain(Item("Display", DisplFlags, displAll, rfAsBinary),
                       Item("Mittelzeit", Mittelzeit, quint32(1000)), Item("History", History, 4),
                       Item("Zoom", Zoom, 0), Item("Charts", Charts, 0),
                       Item("Ränder", Margin, TRect{6, 2, 2, 2}, rfAsBinary), Item("Marker", Marker, true),
                       Item("ExportFlags", ExpFlags, expAll, rfAsBinary), Item("ExpDelta", ExpDelta, 4),
                       Item("ExportOpt", ExportPath, QString()), Item("Konfig", SensConfig, QString()),
                       Item("AdcFullScale", AdcFullScale, 0x7000)));

    auto user = MakeNode(QStringLiteral("User"), rfSwitch0,
                         Chain(std::make_unique<TRegArray<TUserInfo, QString>>(QStringLiteral("Info%d"),
                                                                               User.Info, TRegFlags()),
                               Item("Logo", User.Logo, QString()), Item("Rand", User.Margin, 8)));
    auto calib =
        MakeNode(QStringLiteral("Calib"), rfSwitch0,
                 Chain(Item("File", CalFile, QString()), Item("RefPort", RefPort, QStringLiteral("None")),
                       Item("WegPort", WegPort, QStringLiteral("None")), Item("StabTol", StabTol, 5),
                       Item("StabRoh", StabRoh, 10), Item("StabZeit", StabZeit, 3000)));
    auto ot3 = MakeNode(
        QStringLiteral("OT3"), rfSwitch0,
        Chain(Item("Index", MessIndex, TMessIndex{1, 0}, rfAsBinary), Item("Mode", MessModus, rSingle)));
    auto exportNode = MakeNode(
        QStringLiteral("Export"), rfSwitch0,
        Chain(Item("Format", ExportOpt.Format, expCSV), Item("Mode", ExportOpt.AutoMode, xamUpload),
              Item("Auto", ExportOpt.AutoExport, false), Item("Detailed", ExportOpt.MultiLines, false),
              Item("Header", ExportOpt.Header, false), Item("Date", ExportOpt.DateForm, edDate),
              Item("ValSeperator", ExportOpt.ValSeperator, esSemicolon),
              Item("DecSeperator", ExportOpt.DecSeperator, dsComma),
              Item("LabelImport", ExportOpt.LabelImport, false),
              Item("Name", ExportOpt.DefaultName, QStringLiteral("ExportOpt")),
              Item("Path", ExportOpt.FixPath, QString()), Item("File", ExportOpt.ManuPath, QString())));

    display->Append(std::move(user));
    display->Append(std::move(calib));
    display->Append(std::move(ot3));
    display->Append(std::move(exportNode));
    auto instance = MakeNode(
        InstanceKey(InstanceNumber, InstanceName), rfSwitch0,
        Chain(Item("AutoUpld", AutoUpload, true), Item("Sensor", SensFlags, sensDefault, rfAsBinary),
              Item("Port", Port, QStringLiteral("Auto")), Item("SensorTyp", SensType, btNone),
              Item("RefSensor", SensRefType, btNone), Item("Verzeichnis", SensPath, QString()),
              Item("Index", UpLoadId, TMessIndex{0, 0}, rfAsBinary),
              Item("Richtlinie", Richtlinie, richtKein), Item("Style", Style, QStringLiteral("Windows")),
              Item("GültFarbe", ValidColor, 14548957)),
        std::move(display));

    // Node 1 is the one top-level node without rfSwitch0, so it still takes part when switch 0 is
    // set. RegID defaults to 0, which differs from CurrentRegID.
    FRegNode = MakeNode(ProductKey(), {},
                        Chain(Item("RegID", RegID, 0, rfNoDefault), Item("Lokal", FLocale, quint32(0x0C00)),
                              Item("Uploads", FUpLoadNr, 0), Item("Multi", AllowMulti, false),
                              Item("RemoteDelay", RemoteDelay, 0)),
                        std::move(instance));
}

TOptions::~TOptions() = default;

TRegNode *TOptions::Node(int number) const
{
    TRegNode *node = FRegNode.get();
    for (int i = 1; i < number; ++i)
        node = node->Next();
    return node;
}

void TOptions::SetDefAllowed(bool on)
{
    for (TRegNode *node = FRegNode.get(); node; node = node->Next())
        node->SetFlag(rfDefAllowed, on);
}

void TOptions::Load(const QStringList &arguments)
{
    try {
        // The first pass reads node 1 alone, with defaults off, just to learn which layout the
        // stored options have.
        SetDefAllowed(false);
        FRegNode->SetSwitchIndex(0, true);
        FRegNode->Read();
        SetDefAllowed(true);
        if (RegID == CurrentRegID) {
            FRegNode->SetSwitchIndex(0, HasDebugFlag(debugKeineOptionenLaden));
            FRegNode->Read();
        } else {
            FRegNode->Delete();
            FRegNode->Read();
            // Set after the read, which covers RegID as well, so that the write stores the current
            // mark and the next start recognises the layout.
            RegID = CurrentRegID;
            FRegNode->Write();
        }
    } catch (const ERegistryException &) {
        throw EMorvellant(Tr("Die Programmeinstellungen können nicht geladen werden"),
                          std::current_exception());
    }
    // Derived after reading, as PrevUpload needs the stored SensFlags. "NoFiles" counts only
    // together with "Auto".
    Automation = HasSwitch(arguments, QStringLiteral("Auto"));
    NoAutoFiles = Automation && HasSwitch(arguments, QStringLiteral("NoFiles"));
    PrevUpload = Automation || SensFlags.contains(sfPrevUpload);
    // Only the documents folder itself is created here, not "Morvellant" below it. The path is set
    // in memory and reaches the registry with a later save.
    if (SensPath.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        SensPath = documents + QStringLiteral("/Morvellant");
    }
}

// With the debug flag set, node 1 is still written; only the rest is held back.
void TOptions::Save()
{
    Write(HasDebugFlag(debugKeineOptionenSpeichern));
}

void TOptions::SaveCommon()
{
    Write(true);
}

void TOptions::Write(bool commonOnly)
{
    // The switch stays as set after the call, so it is set anew before each write here.
    FRegNode->SetSwitchIndex(0, commonOnly);
    try {
        FRegNode->Write();
    } catch (const ERegistryException &) {
        throw EMorvellant(Tr("Die Programmeinstellungen können nicht gespeichert werden"),
                          std::current_exception());
    }
}

TBoxType TOptions::SlotModel(TSensorNum sn) const
{
    return sn == snMain ? SensType : SensRefType;
}

void TOptions::SetSlotModel(TSensorNum sn, TBoxType model)
{
    (sn == snMain ? SensType : SensRefType) = model;
}

// Changes the fields only; they are stored with the next Save.
void TOptions::SetSequence(TMessIndex index, TReihung kind)
{
    MessIndex = index;
    MessModus = kind;
}

void TOptions::SetLocale(quint32 locale)
{
    FLocale = locale;
    SaveCommon();
}

// The early return for an unchanged number also ends the exchange between instances. Saving comes
// before the broadcast, so a failed save announces nothing. UpLoadId belongs to the instance node,
// so its reset is not part of SaveCommon and waits for the next Save.
void TOptions::SetUpLoadNr(qint32 value)
{
    const qint32 number = Magnitude(value);
    if (number == FUpLoadNr)
        return;
    FUpLoadNr = number;
    UpLoadId = TMessIndex{0, 0};
    SaveCommon();
    FBroadcast(UploadNumberMessage, value);
}

// The minus sign marks the number as binding. With 7 in use everywhere, NewUploadNr(5) stores 5
// and broadcasts -5, which the others take over; a broadcast of plain 5 would be answered with 7.
void TOptions::NewUploadNr(qint32 value)
{
    SetUpLoadNr(-value);
}

// With 7 as the own number, 5 is answered with 7, while 9 and -5 are taken over as 9 and 5. A
// number taken over is not saved here, because SetUpLoadNr stores it in the shared node before
// announcing it.
void TOptions::ImportUploadNr(qint32 value)
{
    const qint32 number = Magnitude(value);
    if (number == FUpLoadNr)
        return;
    if (value > 0 && value < FUpLoadNr) {
        FBroadcast(UploadNumberMessage, FUpLoadNr);
        SaveCommon();
        return;
    }
    FUpLoadNr = number;
    UpLoadId = TMessIndex{0, 0};
}

// Port lies in the instance node and RefPort under "Calib", both left out by SaveCommon, so this
// needs the full Save.
void TOptions::SwapPorts()
{
    std::swap(Port, RefPort);
    Save();
}
