#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Global.h"
#include "measurement/Files.Types.h"
#include "series/Series.Types.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMeasFile;
struct TSenItem;
class TRows;
struct TMeasOptions;
class TSyncItem;
class TSyncList;

// The measurements of a test series and their synchronisation ("Abgleich") with it. Main thread only.
//
// Ownership: an item is shared by whoever holds it (the lists of the windows, the class-wide owner list
// while a series is open), so no list can reach a freed item; it goes with its last holder.
using PSyncItem = std::shared_ptr<TSyncItem>;

// The state of a measurement as the operator sees it (column "Abgleich"). An enum class: the short value
// names are taken by other enumerations of the program.
enum class TState
{
    sNone,
    sNoSync,
    sDone,
    sSync,
    sOk,
    sDelete,
    sEmpty,
    sIgnLim,
    sIgnore,
    sOmitErr,
    sLimit,
    sRule,
    sError,
    sUnsave,
    sLoad,
    sDouble
};

// How a measurement stands to the series' database pass.
enum class TSyncState
{
    ssNone,
    ssDone,
    ssCurrent,
    ssDelete,
    ssError
};

// The barcode assignment of a measurement (the misspelling is the name the assignment uses).
MORV_ENUM(TBarState, bsNone, bsPending, bsAssinged);

// Identifies a file that was synchronised into the result database: the data-set key of its sync
// information, the block and the measurement number of its first box slot.
struct TQzfSign
{
    std::int32_t SyncInfo = 0;
    std::int32_t BlockNr = 0;
    std::int32_t MessNr = 0;
};

// What a series' synchronisation needs of the program around it. Given by the series window.
struct TSyncContext
{
    // The measurement the main window shows; none without a main window. An unsaved change there keeps
    // the same file out of the series, and withdrawing a file from the database withdraws it there too.
    TMeasFile *OpenMeas = nullptr;
    // The measurement folder and the file naming used when files move into their object folder; the
    // running program's options (ProgramMeasOptions) when none are given.
    const TMeasOptions *Options = nullptr;

    // Options, else the running program's; nullptr when there are none.
    const TMeasOptions *MeasOptions() const;
};

// One measurement of a series: a measurement file on disk, or in a database series a measurement held in
// memory, with the state of its synchronisation. Items are made by the Create functions; all but
// CreateFromDB register with the owner list while one exists.
//
// The box values (block, measurement and instance number, identities, times, stiffness, preload) are
// those of the first box slot of the file's rule; without a rule they read as zero or empty and writes
// are dropped. Stiffness and preload are in the units of the file's standard.
class TSyncItem
{
    Q_GADGET
    Q_PROPERTY(QString LastFile READ LastFile)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString PathName READ PathName)
    Q_PROPERTY(TRichtlinie Richtlinie READ Richtlinie WRITE SetRichtlinie)
    Q_PROPERTY(QString Ergebnis READ Ergebnis)
    Q_PROPERTY(QString Details READ Details)
    Q_PROPERTY(TSyncState SyncState READ SyncState WRITE SetSyncState)
    Q_PROPERTY(TBarState BarState READ BarState WRITE SetBarState)
    Q_PROPERTY(bool Calculated READ Calculated WRITE SetCalculated)
    Q_PROPERTY(int ResultID READ ResultID WRITE SetResultID)
    Q_PROPERTY(bool Omit READ Omit WRITE SetOmit)
    Q_PROPERTY(TState State READ State)
    Q_PROPERTY(TValid Valid READ Valid WRITE SetValid)
    Q_PROPERTY(QString BoxVersion READ BoxVersion WRITE SetBoxVersion)
    Q_PROPERTY(QVariant CalDate READ CalDate WRITE SetCalDate)
    Q_PROPERTY(double Stiffness READ Stiffness WRITE SetStiffness)
    Q_PROPERTY(double Preload READ Preload WRITE SetPreload)
    Q_PROPERTY(int AutoSequence READ AutoSequence WRITE SetAutoSequence)
    Q_PROPERTY(double Zeitpunkt READ Zeitpunkt WRITE SetZeitpunkt)
    Q_PROPERTY(int BlockNum READ BlockNum WRITE SetBlockNum)
    Q_PROPERTY(int MessNum READ MessNum WRITE SetMessNum)
    Q_PROPERTY(int InstNum READ InstNum WRITE SetInstNum)
    Q_PROPERTY(QString ScanCode READ ScanCode WRITE SetScanCode)

public:
    MORV_NESTED_ENUM(TLoadState, lsNone, lsNoFile, lsDone, lsSync, lsError, lsDouble, lsUnSave, lsOk);
    // The outcome of the last validation against the series' point.
    MORV_NESTED_ENUM(TValidRule, rOK, rEmpty, rLimit, rRule);

    // An empty item without file.
    static PSyncItem Create();
    // A new item bound to the work file of other, loaded.
    static PSyncItem Create(const TSyncItem &other);
    // Bound to fileName (not loaded), rating valid kept for an item without rule.
    static PSyncItem Create(const QString &fileName, TValid valid);
    static PSyncItem CreateAndLoad(const QString &fileName);
    // A result of the database, never loaded and never in the owner list: lsDone when inSync, else
    // lsSync; bound to fileName unless it is empty.
    static PSyncItem CreateFromDB(const QString &fileName, const QString &title, const QString &barcode,
                                  TValid valid, int resultId, bool inSync);
    // A measurement without file: a data file "MorvelData" that holds rule.
    static PSyncItem CreateMeas(const PRule &rule, int resultId);
    ~TSyncItem();
    TSyncItem(const TSyncItem &) = delete;
    TSyncItem &operator=(const TSyncItem &) = delete;

    // While a series is open the owner list holds every item made (CreateFromDB aside). Clearing it lets
    // go of its items, freeing those no list holds any more.
    static void CreateOwnerList();
    static void ClearOwnerList();
    static void FreeOwnerList();
    static bool OwnerListHolds(const TSyncItem *item);
    // Takes item out of the owner list and lets go of the caller's reference.
    static void Remove(PSyncItem &item);

    // Binds the item to another file and loads it, as a new item; the result key goes.
    void Replace(const QString &fileName);
    void Replace(const TSyncItem &other);
    // Gives an item without document a data file "MorvelData" of rule's standard in place of its file.
    void AppendMeasFile(const PRule &rule);
    // Loads the file once: nothing unless the item is new (lsNone) and has no result key. lsOk after a
    // load without remark or with skipped chunks only, lsError after any other load or a failure.
    void LoadFile();
    // Loads the file again with its properties cleared first; the document is read anew when next needed.
    void ReLoadFile();
    // Checks the measurement against the settings of its point: state is the state the series gives the
    // pairing, standard the series' standard, list the series' measurements, durchgang the current
    // database pass (0 in express mode), messart the point's measuring kind (negative: none). An entry of
    // list before this item that has the same file makes this one a double.
    void ValidateSync(TState state, TRichtlinie standard, const TSyncList &list, int durchgang, int messart,
                      TSyncMode syncMode);
    // Writes the series into the file: rule is the series' rule of the measurement's point (nullptr:
    // the sync information alone), id the database pass or 0. A different standard or other properties
    // re-evaluate and save the whole file. With move the file goes into its object folder. A failed
    // re-evaluation changes nothing; failures of writing or moving the file propagate.
    void Synchronisierung(const PRule &rule, TSyncMode syncMode, bool move, int id,
                          const TSyncContext &context);
    // Where Synchronisierung with syncMode and move would put the file when the series gives it the
    // object name object; empty when the file would stay where it is.
    QString MoveTarget(const QString &object, TSyncMode syncMode, const TMeasOptions &options) const;
    // On an ignorable state: the standard or limit conflict is ignored, or else the database records of
    // a wrongly assigned measurement are dropped. Reset takes both back.
    void Ignore();
    void Reset();
    // For a measurement built from several box measurements: row 1 marks the first box slot present,
    // rows 2 to 5 copy the first box slot into their slot; other rows and items without rule: nothing.
    void AddMeasure(int row);
    // Hands the document over; a file-less item is without file afterwards.
    std::unique_ptr<TMeasFile> TakeMeasFile();

    static bool CanIgnoreState(TState state, const TROptions &options);
    static bool IsErrorState(TState state, const TROptions &options);
    // The hint of a state; empty for sNone.
    static QString GetSyncHint(TState state);
    static bool CheckFileSign(const TQzfSign &sign, IInfoFile &file);
    // The state of an item, sNone for none.
    static TState StateOf(const TSyncItem *item);

    // The file object; nullptr without file.
    ISyncFile *SyncFile() const;
    // The file's current path; empty without file.
    QString WorkFileName() const;
    const QString &LastFile() const { return FLastFile; }
    const QString &ShortName() const { return FShortName; }
    void SetShortName(const QString &value) { FShortName = value; }
    // The folder of the work file.
    QString PathName() const;
    // richtNil without rule. Writing gives the file a new rule of that standard with its defaults.
    TRichtlinie Richtlinie() const;
    void SetRichtlinie(TRichtlinie value);
    // "--", "Nein" or "Ja".
    QString Ergebnis() const;
    QString Details() const;
    TLoadState LoadState() const { return FLoadState; }
    TValidRule ValidRule() const { return FValidRule; }
    TSyncState SyncState() const { return FSyncState; }
    void SetSyncState(TSyncState value) { FSyncState = value; }
    TBarState BarState() const { return FBarState; }
    void SetBarState(TBarState value) { FBarState = value; }
    bool Calculated() const { return FCalculated; }
    void SetCalculated(bool value) { FCalculated = value; }
    int ResultID() const { return FResultID; }
    void SetResultID(int value) { FResultID = value; }
    bool Omit() const { return FOmit; }
    void SetOmit(bool value) { FOmit = value; }
    bool Ignored() const { return FIgnore; }
    TState State() const;
    // The rule's rating, or the item's own without rule.
    TValid Valid() const;
    void SetValid(TValid value);
    // The rows of the measurement document, read on first use.
    TRows &Rows();
    TId BoxID() const;
    void SetBoxID(const TId &value);
    TId SensorID() const;
    void SetSensorID(const TId &value);
    void SetSensorRevis(std::uint8_t value);
    // Four numbers joined by points; a text of fewer parts leaves the version as it is.
    QString BoxVersion() const;
    void SetBoxVersion(const QString &value);
    // A QDate, or null when the stored date is invalid; null stores the missing date.
    QVariant CalDate() const;
    void SetCalDate(const QVariant &value);
    double Stiffness() const;
    void SetStiffness(double value);
    double Preload() const;
    void SetPreload(double value);
    int AutoSequence() const;
    void SetAutoSequence(int value);
    // Box time of the first measurement as day count since 1899-12-30; 0 when the stored time is invalid.
    double Zeitpunkt() const { return MeasTime(1); }
    void SetZeitpunkt(double value) { SetMeasTime(1, value); }
    // The same of row 1 to 5; ERangeError for other rows.
    double MeasTime(int row) const;
    void SetMeasTime(int row, double value);
    int BlockNum() const;
    void SetBlockNum(int value);
    // 0..255 (one byte in the file): other values raise ERangeError.
    int MessNum() const;
    void SetMessNum(int value);
    int InstNum() const;
    void SetInstNum(int value);
    // The rule's scan code when the file has a rule, else the one kept.
    QString ScanCode() const;
    void SetScanCode(const QString &value);

private:
    TSyncItem() = default;
    static PSyncItem Register(PSyncItem item);
    void Bind(const QString &fileName);
    void ReleaseFiles();
    TMeasFile &MeasDocument();
    TRule *FileRule() const;
    TSenItem *Slot(int row) const;
    // Nothing is written unless the item is ready: loaded without conflict, and paired with a point
    // outside express mode.
    bool ReadyToSync(TSyncMode syncMode) const;
    void SyncRule(const PRule &rule, const TSyncInfo &syncInfo);
    // The file's path in the object folder of object; empty when nothing moves (no rule, nothing left of
    // the name, the file already there).
    QString ObjectFolderPath(QString object, const TMeasOptions &options) const;
    void MoveToObjectFolder(const TMeasOptions &options);

    std::unique_ptr<ISyncFile> FOwnSyncFile;
    std::unique_ptr<TMeasFile> FMeasFile;
    // The sync file is the document's data file (file-less item).
    bool FMeasIsSync = false;
    TValid FValid = fUndef;
    TLoadState FLoadState = lsNone;
    TSyncState FSyncState = TSyncState::ssNone;
    TBarState FBarState = bsNone;
    bool FCalculated = false;
    bool FOmit = false;
    TValidRule FValidRule = rOK;
    bool FIgnore = false;
    int FResultID = 0;
    QString FShortName;
    QString FLastFile;
    mutable QString FScanCode;
};

// Orders items by block, then by measurement number; no item sorts first.
class TSyncComparer
{
public:
    int Compare(const PSyncItem &left, const PSyncItem &right) const;
};

// The ordered measurements of a series. An entry may be empty: entry i pairs with point i of the point
// list, and a point without measurement has an empty entry.
class TSyncList
{
public:
    // The database pass a file's sync information points to: 0 none, -1 error, else the pass key.
    using TOnFindPass = std::function<int(IInfoFile &file)>;
    struct TFound
    {
        PSyncItem Item;
        int Index = 0;
    };

    int Count() const { return int(FItems.size()); }
    const PSyncItem &operator[](int index) const { return FItems.at(size_t(index)); }
    PSyncItem &operator[](int index) { return FItems.at(size_t(index)); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    void Add(PSyncItem item) { FItems.push_back(std::move(item)); }
    void Insert(int index, PSyncItem item);
    void Delete(int index);
    void Close() { FItems.clear(); }

    // The files of master's folder that belong to master's block and box instance.
    void Load(const IFile &master);
    // The picked files, and with each the files of its folder that belong to its block and box instance.
    void Load(const QStringList &files);
    // Exactly these files.
    void LoadFiles(const QStringList &files);
    // The first item whose work file or bound path is name; index is Count() when there is none.
    TFound Find(const QString &name) const;
    // Files synchronised into a database pass that no longer exists count as withdrawn (in memory).
    void CheckSyncMode();
    // Before a synchronisation that moves the files into the object folder of object, so that it
    // moves all of them or none: EMorvellant when two files would get the same path there or a path
    // that is taken already.
    void CheckMoveTargets(const QString &object, TSyncMode syncMode, const TSyncContext &context) const;
    void Sort();

    // The position of the last item plus one.
    int ActiveCount() const;
    // The rows of every item's document (read on first use).
    int RowCount() const;
    bool Empty() const;
    bool HasEmpty() const;
    // Whether some item's file is not synchronised into the database.
    bool HasUnsync() const;
    PSyncItem First() const;
    void Reset();
    // The entries of list, empty ones included.
    void Assign(const TSyncList &list);

    bool HasAssigned() const { return FHasAssigned; }
    void SetHasAssigned(bool value) { FHasAssigned = value; }
    TOnFindPass OnFindPass;
    TSyncContext Context;

private:
    // Loads an item for a file; a file that cannot be read lands in the bad-file list instead.
    PSyncItem LoadItem(const QString &fileName);
    // Sorts and tells the user of the files that could not be read.
    void Finish();

    std::vector<PSyncItem> FItems;
    QStringList FBadFiles;
    bool FHasAssigned = false;
};
