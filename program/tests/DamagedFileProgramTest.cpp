// Damaged and foreign measurement files handed to the real program, as a user opens them through the
// "Öffnen ..." command and as a second start hands them over: each is refused with one message that
// names its real cause. The user in front of the program is a library preloaded into it that reads the
// message boxes and presses their buttons; nothing in the program is stood in for.
#include "measurement/Files.Meas.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/UserInProgram.h"
#include "testsupport/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString SampleFile = QStringLiteral(MORV_SAMPLE_FILE);

struct TDamage
{
    const char *name;
    // What the file holds, made from the sample measurement in both formats.
    QByteArray (*bytes)(const QByteArray &xml, const QByteArray &tagged);
    // Words the message must hold (besides the file's name), and words that would name a wrong cause.
    QStringList says;
    QStringList never;
};

QByteArray Noise(const QByteArray &, const QByteArray &)
{
    QByteArray noise(4096, '\0');
    quint32 state = 4711;
    for (char &byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 16);
    }
    return noise;
}

const QStringList NotTheParser = {QStringLiteral("Document is empty"), QStringLiteral("Extra content")};
const QString Empty = QStringLiteral("ist leer");
const QString Foreign = QStringLiteral("keine Messdatei");

const TDamage Damages[] = {
    {"leer.qzd", [](const QByteArray &, const QByteArray &) { return QByteArray(); }, {Empty}, NotTheParser},
    {"leer.qzdx", [](const QByteArray &, const QByteArray &) { return QByteArray(); }, {Empty}, NotTheParser},
    {"rauschen.qzd", Noise, {Foreign}, NotTheParser},
    {"rauschen.qzdx", Noise, {Foreign}, NotTheParser},
    // Cut in the middle of the rows: the reader's and the parser's causes are the real ones.
    {"halb.qzd",
     [](const QByteArray &, const QByteArray &tagged) { return tagged.left(tagged.size() / 2); },
     {},
     {Empty, Foreign}},
    {"halb.qzdx",
     [](const QByteArray &xml, const QByteArray &) { return xml.left(xml.size() / 2); },
     {},
     {Empty, Foreign}},
    // A force sample that is no finite number: no text of the file would read back as it.
    {"nan.qzdx",
     [](const QByteArray &xml, const QByteArray &) {
         return QByteArray(xml).replace("type=\"text/csv\">0.5\n0.5\n", "type=\"text/csv\">0.5\nnan\n");
     },
     {QStringLiteral("Messreihe 1, Kraftwerte"),
      QStringLiteral("\"nan\" an Stelle 2 ist keine endliche Zahl")},
     {Empty, Foreign}},
    // A measurement in the other format under each extension, and a document of another kind.
    {"xml.qzd", [](const QByteArray &xml, const QByteArray &) { return xml; }, {Foreign}, NotTheParser},
    {"chunks.qzdx",
     [](const QByteArray &, const QByteArray &tagged) { return tagged; },
     {Foreign},
     NotTheParser},
    {"reihe.qzdx",
     [](const QByteArray &, const QByteArray &) {
         return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pruefreihe Version=\"0.1\"/>\n");
     },
     {Foreign},
     NotTheParser},
};

QByteArray Read(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of the table in the test's folder; the names in the table's order.
QStringList WriteDamages(TRunningProgram &program)
{
    const QString tagged = program.FilePath(QStringLiteral("Muster.qzd"));
    TMeasFile(SampleFile).SaveFile(tagged);
    const QByteArray xml = Read(SampleFile);
    const QByteArray chunks = Read(tagged);
    QStringList names;
    for (const TDamage &damage : Damages) {
        const QString name = program.FilePath(QString::fromLatin1(damage.name));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(damage.bytes(xml, chunks));
        names << name;
    }
    return names;
}

void ExpectMessage(const TDamage &damage, const QString &fileName, const QStringList &messages)
{
    SCOPED_TRACE(damage.name);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    const QString &message = messages.constFirst();
    EXPECT_TRUE(message.contains(QFileInfo(fileName).fileName())) << message.toStdString();
    for (const QString &word : damage.says)
        EXPECT_TRUE(message.contains(word)) << message.toStdString();
    for (const QString &word : damage.never)
        EXPECT_FALSE(message.contains(word)) << message.toStdString();
}

void EndCleanly(TRunningProgram &program, QProcess &instance)
{
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.exitCode(), 0) << program.Output(instance).toStdString();
}

} // namespace

TEST(DamagedFileProgramTest, TheOpenCommandNamesWhyEachFileCannotBeOpened)
{
    TRunningProgram program;
    const QStringList files = WriteDamages(program);
    ASSERT_EQ(files.size(), qsizetype(std::size(Damages)));
    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    QProcess &instance = StartWithUser(program, {log, files, QString()});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(
        WaitFor([&] { return UserLines(log).contains(QStringLiteral("done")); }, TRunningProgram::Patience))
        << UserLines(log).join(QLatin1Char('\n')).toStdString();

    const QStringList lines = UserLines(log);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QStringList messages;
        for (const QString &line : lines)
            if (line.startsWith(files[i] + QLatin1Char('\t')))
                messages << line.section(QLatin1Char('\t'), 1);
        ExpectMessage(Damages[i], files[i], messages);
    }
    EndCleanly(program, instance);
}

TEST(DamagedFileProgramTest, ASecondStartsFileIsRefusedWithItsCause)
{
    TRunningProgram program;
    const QStringList files = WriteDamages(program);
    ASSERT_EQ(files.size(), qsizetype(std::size(Damages)));
    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    QProcess &first = StartWithUser(program, {log, {}, QString()});
    ASSERT_TRUE(program.WaitForService());

    for (qsizetype i = 0; i < files.size(); ++i) {
        const qsizetype before = UserLines(log).size();
        QProcess &second = program.Start({QStringLiteral("-SafeStart"), files[i]});
        ASSERT_TRUE(TRunningProgram::WaitForEnd(second));
        EXPECT_EQ(second.exitCode(), 0);
        // The first takes the file from its event loop; a refusal without a word never comes.
        WaitFor([&] { return UserLines(log).size() > before; }, 20000);
        QStringList messages;
        for (const QString &line : UserLines(log).mid(before))
            messages << line.section(QLatin1Char('\t'), 1);
        ExpectMessage(Damages[i], files[i], messages);
    }
    EndCleanly(program, first);
}

// A second start whose file is gone by the time the first takes it: the first names the file and says
// that it cannot be read, as its own open does.
TEST(DamagedFileProgramTest, ASecondStartsMissingFileIsNamed)
{
    TRunningProgram program;
    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    QProcess &first = StartWithUser(program, {log, {}, QString()});
    ASSERT_TRUE(program.WaitForService());
    const QString missing = program.FilePath(QStringLiteral("Tür \"fehlt\".qzdx"));
    QProcess &second = program.Start({QStringLiteral("-SafeStart"), missing});
    ASSERT_TRUE(TRunningProgram::WaitForEnd(second));
    EXPECT_EQ(second.exitCode(), 0);
    QStringList lines;
    EXPECT_TRUE(WaitFor([&] { return !(lines = UserLines(log)).isEmpty(); }, TRunningProgram::Patience));
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Tür \"fehlt\""))) << lines[0].toStdString();
    EndCleanly(program, first);
}

// A name with a line break cannot travel in a macro, which is one line: the second start says so and
// names the file, instead of handing over a name cut short.
TEST(DamagedFileProgramTest, ASecondStartNamesTheFileItCannotHandOver)
{
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Zeile 1\nZeile 2.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess &first = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    QProcess &second = StartWithUser(program, {log, {}, QString()}, {QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(TRunningProgram::WaitForEnd(second));
    EXPECT_EQ(second.exitCode(), 0);
    const QStringList lines = UserLines(log);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Zeile 1 Zeile 2.qzdx"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Zeilenumbruch"))) << lines[0].toStdString();
    EndCleanly(program, first);
}
