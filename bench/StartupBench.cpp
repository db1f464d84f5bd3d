// The start of the measuring program with a measurement of five rows of 1,000,000 force samples given on
// its command line, from the process start until its window has shown the measurement (the program is
// asked to end at once and does so only after its command line was handled, so the figure also holds
// its orderly end), beside loading the same file alone in this process. Wall time. Counters: window_ms
// and load_ms (means), added_ms (what the window adds), allowed_ms (the larger of 1 s and the load
// itself, the budget of what the window may add) and within (1 when added_ms stays inside it).
#include "AlternateTiming.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>

namespace {

using namespace BenchTiming;

constexpr int Samples = 1000000;

const QString &MeasurementFile()
{
    static const QString path = [] {
        const QString p = MeasSample::WorkPath("startup.qzdx");
        TRows rows;
        TXmlFile file(richtKfz1, &rows);
        MeasSample::Fill(file, rows, 5, Samples, MeasSample::TTravel::None);
        file.SaveFile(p);
        return p;
    }();
    return path;
}

// One start of the program in a fresh user hive, asked to end once it runs.
double RunProgram(const QString &file)
{
    QTemporaryDir hive;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MORV_HKCU_DIR"), hive.path());
    environment.insert(QStringLiteral("MORVELLANT_COMMON_DATA"), hive.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), hive.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    const QString hiveFile = QDir(hive.path()).filePath(QStringLiteral("HKCU.sqlite"));
    return Seconds(TClock::Wall, [&] {
        program.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart"), file});
        program.waitForStarted();
        // The program takes the request to end from the moment its options exist.
        while (!QFile::exists(hiveFile) && program.state() == QProcess::Running)
            QThread::usleep(200);
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        program.waitForFinished(120000);
    });
}

double LoadAlone(const QString &file)
{
    TRows rows;
    TXmlFile measurement(richtNil, &rows);
    return Seconds(TClock::Wall, [&] { measurement.LoadFile(file); });
}

void BM_StartWithMeasurement(benchmark::State &state)
{
    const QString &file = MeasurementFile();
    const TAlternation total = AlternateSteps(
        state, true, [&] { return RunProgram(file); }, [&] { return LoadAlone(file); });
    const double n = static_cast<double>(state.iterations());
    const double window = total.operationSeconds / n * 1e3;
    const double load = total.anchorSeconds / n * 1e3;
    const double allowed = std::max(1000.0, load);
    state.counters["window_ms"] = window;
    state.counters["load_ms"] = load;
    state.counters["added_ms"] = window - load;
    state.counters["allowed_ms"] = allowed;
    state.counters["within"] = window - load <= allowed ? 1 : 0;
}

BENCHMARK(BM_StartWithMeasurement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
