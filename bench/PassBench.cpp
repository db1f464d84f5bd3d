// Storing and loading the results of a pass on SQLite: 200 points with a measurement of five rows each
// (values, force and travel profiles of 10,000 samples a row). Storing through the result layer
// (result rows with box, sensor and program links, measurements, values, profiles and the file's path in
// one transaction) against prepared INSERTs of the very rows it wrote, in one transaction; loading every
// result back into a measurement held in memory against plain SELECTs of the same rows, values and
// profiles whose samples a plain loop decodes into values, kept until the next result. The measurement files
// are not synchronised (their writing is the measurement layer's).

#include "AnchorTiming.h"

#include "box/protocol/Compression.h"
#include "database/Data.Main.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"
#include "resultdb/Data.Types.h"
#include "series/Series.Results.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

constexpr int PointCount = 200;
constexpr int RowsPerMeasurement = 5;
constexpr int Samples = 10000;

// What turns a channel's stored digits into values: the value of one digit and, for compressed bytes,
// the codec. Taken from a row the result layer loaded, so that both sides decode alike.
struct TChannelScale
{
    double Scalar = 1.0;
    TCodec Codec = cdNone;
};

TChannelScale ScaleOf(const TRowDecode &channel)
{
    return {channel.Scalar(), channel.Codec()};
}

// The samples of one stored profile as values, with nothing but the codec and a loop.
std::vector<double> DecodePlain(const QByteArray &data, int form, const TChannelScale &scale, double offset)
{
    TSamples digits;
    if (form == pfCompressed) {
        digits = TDecompress(scale.Codec, data).Decode(0);
    } else {
        digits.resize(std::size_t(data.size() / 2));
        qFromLittleEndian<std::int16_t>(data.constData(), qsizetype(digits.size()), digits.data());
    }
    std::vector<double> values(digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i)
        values[i] = digits[i] * scale.Scalar + offset;
    return values;
}

// The rows of one table as read back, and the prepared INSERT that writes them again.
struct TTableRows
{
    QString Insert;
    std::vector<QVariantList> Rows;
};

struct TPassBench
{
    QTemporaryDir Folder;
    TSelectPath Selection;
    std::unique_ptr<TLocationPoint> Points;
    std::unique_ptr<TResultsData> Data;
    TSyncList List;
    std::vector<TTableRows> Tables;
    // Force and travel.
    TChannelScale Scales[2];

    TPassBench()
    {
        MeasSample::WorkFolder(); // the rules read their defaults from the registry hives there
        SetDebugFlags(TDebugFlags{debugKeinDateiAbgleich});
        QDir().mkpath(CommonDataFolder());
        TConnectInfo info;
        info.ConnectType = {adoProvSQLite, dbSQLite};
        info.Source = Folder.filePath(QStringLiteral("Results.sqlite"));
        TDataMain::CreateDataBase(info);
        GetDataBuild().Open(info, QString());
        Run("INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde')");
        Run("INSERT INTO Project (Id, Customer, Label) VALUES (1, 1, 'Projekt')");
        Run("INSERT INTO BodyType (Id, Label) VALUES (1, 'Waggon')");
        Run("INSERT INTO Body (Id, Project, BodyType, Label) VALUES (1, 1, 1, 'Wagen')");
        Run("INSERT INTO Location (Id, BodyType, Position, Label) VALUES (1, 1, 1, 'Tür')");
        Run("INSERT INTO Unit (Id, Body, Location, Position, Label) VALUES (1, 1, 1, 1, 'U1')");
        Run("INSERT INTO Inspection (Id, Project, Label) VALUES (1, 1, 'Prüfung')");
        Run("INSERT INTO Used (Id, Inspection, Location) VALUES (1, 1, 1)");
        for (int point = 1; point <= PointCount; ++point)
            GetDataBuild().Connection().Execute(
                QStringLiteral(
                    "INSERT INTO Point (Id, Inspection, Position, Label) VALUES (%1, 1, %1, 'P%1')")
                    .arg(point));
        Selection.SetItems(eCustomer, 1);
        Selection.SetItems(eProject, 1);
        Selection.SetItems(eInspection, 1);
        Selection.SetItems(eBody, 1);
        Selection.Entity = eBody;
        Points = std::make_unique<TLocationPoint>(GetDataBaseSystem(), ltdPoint);
        Points->Open(Selection);
        Data = std::make_unique<TResultsData>(GetDataBaseSystem());

        TMeasFile doc(richtKfz1);
        MeasSample::Fill(doc.Rule(), doc.Rows(), RowsPerMeasurement, Samples);
        const QString path = Folder.filePath(QStringLiteral("m.qzdx"));
        doc.SaveFile(path);
        for (int point = 1; point <= PointCount; ++point) {
            PSyncItem item = TSyncItem::CreateAndLoad(path);
            item->SetShortName(QStringLiteral("M%1").arg(point));
            item->Rows();
            List.Add(item);
        }
        // Box, sensor and program are in the database from then on, as after any earlier pass.
        Store();
        ReadTables();
        TakeScales();
    }

    static void Run(const char *sql) { GetDataBuild().Connection().Execute(QString::fromUtf8(sql)); }
    static QSqlDatabase DataBase() { return GetDataBuild().Connection().Database(); }

    void Clear() { Run("DELETE FROM Pass"); }

    void Store()
    {
        TPassData pass(GetDataBaseSystem(), ltdPass);
        Selection.SetItems(ePass, 0);
        pass.SetNewPass(Selection);
        Data->SetResults(*Points, pass, List, Selection, nullptr, {});
        pass.FinishNewPass();
    }

    void ReadTables()
    {
        for (const char *table : {"Pass", "Result", "Attachment", "Measurement", "Value", "Profile"}) {
            TTableRows rows;
            QSqlQuery query(DataBase());
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(QString::fromLatin1(table)));
            const QSqlRecord record = query.record();
            QStringList columns;
            QStringList placeholders;
            for (int i = 0; i < record.count(); ++i) {
                columns << u'"' + record.fieldName(i) + u'"';
                placeholders << QStringLiteral("?");
            }
            rows.Insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                              .arg(QString::fromLatin1(table), columns.join(u','), placeholders.join(u','));
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < record.count(); ++i)
                    row << query.value(i);
                rows.Rows.push_back(row);
            }
            Tables.push_back(std::move(rows));
        }
    }

    void InsertPrepared()
    {
        QSqlDatabase database = DataBase();
        database.transaction();
        for (const TTableRows &table : Tables) {
            QSqlQuery insert(database);
            insert.prepare(table.Insert);
            for (const QVariantList &row : table.Rows) {
                for (int i = 0; i < row.size(); ++i)
                    insert.bindValue(i, row[i]);
                insert.exec();
            }
        }
        database.commit();
    }

    int PassId() const { return Tables.front().Rows.front().front().toInt(); }

    void TakeScales()
    {
        TPassData pass(GetDataBaseSystem(), ltdPass);
        Selection.SetItems(ePass, PassId());
        pass.SetPass(Selection);
        PSyncItem item =
            TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), Tables[1].Rows.front().front().toInt());
        Data->LoadResult(pass, *item, Selection);
        TRow &row = item->Rows()[0];
        Scales[0] = ScaleOf(row.F());
        Scales[1] = ScaleOf(*row.S());
    }

    void Load()
    {
        TPassData pass(GetDataBaseSystem(), ltdPass);
        Selection.SetItems(ePass, PassId());
        pass.SetPass(Selection);
        for (const QVariantList &row : Tables[1].Rows) {
            PSyncItem item = TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), row.front().toInt());
            Data->LoadResult(pass, *item, Selection);
            benchmark::DoNotOptimize(item->Rows().Count());
        }
    }

    // Every row of the pass with plain SELECTs: its results, and per result its measurements with
    // their values and profiles.
    void SelectPlain()
    {
        QSqlDatabase database = DataBase();
        QSqlQuery results(database);
        results.setForwardOnly(true);
        QSqlQuery measurements(database);
        measurements.prepare(QStringLiteral("SELECT * FROM Measurement WHERE Result = ?"));
        QSqlQuery values(database);
        values.prepare(QStringLiteral("SELECT * FROM Value WHERE Measurement = ?"));
        QSqlQuery profiles(database);
        profiles.prepare(QStringLiteral("SELECT * FROM Profile WHERE Measurement = ?"));
        const QSqlRecord profile = database.record(QStringLiteral("Profile"));
        const int typeColumn = profile.indexOf(QStringLiteral("Type"));
        const int formColumn = profile.indexOf(QStringLiteral("Format"));
        const int offsetColumn = profile.indexOf(QStringLiteral("Offset"));
        const int dataColumn = profile.indexOf(QStringLiteral("Data"));
        qint64 bytes = 0;
        double sum = 0.0;
        // A result's profiles stay decoded until the next result, as the measurement a result loads into
        // holds its rows until it goes: each profile's values are written into memory of their own, not
        // into one block that the next profile finds in the cache again.
        std::vector<std::vector<double>> held;
        results.exec(QStringLiteral("SELECT * FROM Result WHERE Pass = %1").arg(PassId()));
        while (results.next()) {
            held.clear();
            measurements.bindValue(0, results.value(0));
            measurements.exec();
            while (measurements.next()) {
                values.bindValue(0, measurements.value(0));
                values.exec();
                while (values.next())
                    bytes += values.value(3).toDouble() > 0;
                profiles.bindValue(0, measurements.value(0));
                profiles.exec();
                while (profiles.next()) {
                    const QByteArray data = profiles.value(dataColumn).toByteArray();
                    const std::vector<double> &samples =
                        held.emplace_back(DecodePlain(data, profiles.value(formColumn).toInt(),
                                                      Scales[profiles.value(typeColumn).toInt() == 0 ? 0 : 1],
                                                      profiles.value(offsetColumn).toDouble()));
                    bytes += data.size();
                    sum += samples.empty() ? 0.0 : samples.back();
                }
            }
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
};

// Made on first use; freed before the program's connection goes at exit.
std::unique_ptr<TPassBench> TheBench;

TPassBench &Bench()
{
    if (!TheBench)
        TheBench = std::make_unique<TPassBench>();
    return *TheBench;
}

void BM_StorePass(benchmark::State &state)
{
    TPassBench &bench = Bench();
    TimeAgainstAnchor(
        state, [&] { bench.Store(); }, [&] { bench.InsertPrepared(); }, [&] { bench.Clear(); });
}

void BM_LoadPass(benchmark::State &state)
{
    TPassBench &bench = Bench();
    bench.Clear();
    bench.InsertPrepared();
    TimeAgainstAnchor(
        state, [&] { bench.Load(); }, [&] { bench.SelectPlain(); });
}

BENCHMARK(BM_StorePass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadPass)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheBench.reset();
    return 0;
}
