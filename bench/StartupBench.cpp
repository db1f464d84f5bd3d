// The start of the measuring program with a measurement given on its command line, beside loading the
// same file alone in this process; wall time.
//
// BM_StartWithMeasurement: five rows of 1,000,000 force samples, from the process start until its window
// has shown the measurement (the program is asked to end at once and does so only after its command
// line was handled, so the figure also holds its orderly end). Counters: window_ms and load_ms (means),
// added_ms (what the window adds), allowed_ms (the larger of 1 s and the load itself, the budget of what
// the window may add) and within (1 when added_ms stays inside it).
//
// BM_FirstPaint: a ".qzdx" of five rows of 100,000 samples, from the process start until the first
// paint of the main window has ended, which a library preloaded into the program reports
// (FirstPaintProbe.cpp); the program is ended after that, untimed. Counters: paint_ms, load_ms and
// added_ms; shown (1 when the window painted first had the file open, its caption naming it).
#include "AlternateTiming.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <map>
#include <stdexcept>

namespace {

using namespace BenchTiming;

// A measurement of five rows of that many force samples, saved once.
const QString &MeasurementFile(int samples)
{
    static std::map<int, QString> paths;
    QString &path = paths[samples];
    if (path.isEmpty()) {
        path =
            MeasSample::WorkPath(QByteArray("startup-" + QByteArray::number(samples) + ".qzdx").constData());
        TRows rows;
        TXmlFile file(richtKfz1, &rows);
        MeasSample::Fill(file, rows, 5, samples, MeasSample::TTravel::None);
        file.SaveFile(path);
    }
    return path;
}

// The program's environment: offscreen, in a fresh user hive.
QProcessEnvironment ProgramEnvironment(const QTemporaryDir &hive)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MORV_HKCU_DIR"), hive.path());
    environment.insert(QStringLiteral("MORVELLANT_COMMON_DATA"), hive.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), hive.path());
    return environment;
}

// One start of the program in a fresh user hive, asked to end once it runs.
double RunProgram(const QString &file)
{
    QTemporaryDir hive;
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(hive));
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

// One start of the program until the end of its main window's first paint: the seconds, and whether
// the window painted then showed the file (its caption names it).
struct TFirstPaint
{
    double Seconds = 0;
    bool Shown = false;
};

TFirstPaint RunToFirstPaint(const QString &file)
{
    QTemporaryDir hive;
    QProcessEnvironment environment = ProgramEnvironment(hive);
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORV_FIRST_PAINT_PROBE));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardErrorFile(QProcess::nullDevice());
    QByteArray painted;
    TFirstPaint result;
    result.Seconds = Seconds(TClock::Wall, [&] {
        program.start(QStringLiteral(MORV_PROGRAM), {QStringLiteral("-SafeStart"), file});
        program.waitForStarted();
        while (painted.isEmpty() && program.state() == QProcess::Running) {
            if (!program.canReadLine())
                program.waitForReadyRead(100);
            while (program.canReadLine()) {
                const QByteArray line = program.readLine();
                if (line.startsWith("painted\t"))
                    painted = line;
            }
        }
    });
    result.Shown = painted.contains(QFileInfo(file).baseName().toUtf8());
    // A process that has ended has the id 0, which would signal this benchmark's whole group.
    if (program.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    program.waitForFinished(120000);
    if (painted.isEmpty())
        throw std::runtime_error("the program ended without painting its main window");
    return result;
}

double LoadAlone(const QString &file)
{
    TRows rows;
    TXmlFile measurement(richtNil, &rows);
    return Seconds(TClock::Wall, [&] { measurement.LoadFile(file); });
}

void BM_StartWithMeasurement(benchmark::State &state)
{
    const QString &file = MeasurementFile(1000000);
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

void BM_FirstPaint(benchmark::State &state)
{
    const QString &file = MeasurementFile(100000);
    bool shown = true;
    const TAlternation total = AlternateSteps(
        state, true,
        [&] {
            const TFirstPaint run = RunToFirstPaint(file);
            shown = shown && run.Shown;
            return run.Seconds;
        },
        [&] { return LoadAlone(file); });
    const double n = static_cast<double>(state.iterations());
    const double paint = total.operationSeconds / n * 1e3;
    const double load = total.anchorSeconds / n * 1e3;
    state.counters["paint_ms"] = paint;
    state.counters["load_ms"] = load;
    state.counters["added_ms"] = paint - load;
    state.counters["shown"] = shown ? 1 : 0;
}

BENCHMARK(BM_StartWithMeasurement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
