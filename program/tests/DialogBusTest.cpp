// Every dialog message the program's code sends over the dialog bus reaches somebody in the program as
// main puts it together. A message nobody answers keeps its default answer (a question counts as
// "Nein"), silently: the program then refuses what the user asked for without asking. The classes sent
// are read from the sources, so that a new message class or a new sender is checked without a word here.
#include "program/tests/ProgramWindows.h"
#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <typeindex>

namespace {

// The text of every C++ source of the program's folders, test folders, benchmarks and fuzz targets left
// out: only code the program runs counts as a sender or as an answer.
QString ProductionSources()
{
    const QString root = QStringLiteral(MORV_SOURCE_DIR);
    QString all;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next().mid(root.size());
        if (path.contains(QLatin1String("/tests/")) || path.startsWith(QLatin1String("/build")) ||
            path.startsWith(QLatin1String("/bench/")) || path.startsWith(QLatin1String("/fuzz/")) ||
            path.startsWith(QLatin1String("/testsupport/")))
            continue;
        QFile file(files.filePath());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

QSet<QString> Captures(const QString &text, const QString &pattern)
{
    QSet<QString> found;
    for (const QRegularExpressionMatch &match : QRegularExpression(pattern).globalMatch(text))
        found.insert(match.captured(1));
    return found;
}

// The dialog messages production code sends: concrete classes (they name themselves for recorded
// scripts) of the answered kinds, whose SendMessage is called somewhere.
QStringList SentDialogMessages(const QString &sources)
{
    const QSet<QString> dialogKinds =
        Captures(sources, QStringLiteral(R"(class\s+(\w+)\s*:\s*public\s+TDlg\w*<)"));
    const QSet<QString> named =
        Captures(sources, QStringLiteral(R"re(static constexpr const char \*Name = "(\w+)")re"));
    const QSet<QString> sent = Captures(sources, QStringLiteral(R"(\b(\w+)::SendMessage\()"));
    QStringList messages = (dialogKinds & named & sent).values();
    messages.sort();
    return messages;
}

// Who answers a message class: the program all the time, or the window the sender opens before it sends
// (a rule form asked for by name, the recorder whose list asks for comments), while it is open.
struct TAnswer
{
    std::type_index Class;
    QStringList Windows;
};

const std::map<QString, TAnswer> &Answers()
{
    static const std::map<QString, TAnswer> answers{
        {QStringLiteral("TDlgMessage"), {typeid(TDlgMessage), {}}},
        {QStringLiteral("TDlgMessageWarning"), {typeid(TDlgMessageWarning), {}}},
        {QStringLiteral("TDlgMessageError"), {typeid(TDlgMessageError), {}}},
        {QStringLiteral("TDlgMessageException"), {typeid(TDlgMessageException), {}}},
        {QStringLiteral("TDlgMessageExt"), {typeid(TDlgMessageExt), {}}},
        {QStringLiteral("TDlgMessageConfirm"), {typeid(TDlgMessageConfirm), {}}},
        {QStringLiteral("TDlgMessageFileDlg"), {typeid(TDlgMessageFileDlg), {}}},
        {QStringLiteral("TDlgMessageForm"), {typeid(TDlgMessageForm), {}}},
        {QStringLiteral("TDlgMessageConfirmExt"), {typeid(TDlgMessageConfirmExt), {}}},
        {QStringLiteral("TDlgMessageLogin"), {typeid(TDlgMessageLogin), {}}},
        {QStringLiteral("TDlgMessageSaveAs"), {typeid(TDlgMessageSaveAs), {}}},
        {QStringLiteral("TDlgMessageOpenFile"), {typeid(TDlgMessageOpenFile), {}}},
        {QStringLiteral("TDlgMessageTarget"), {typeid(TDlgMessageTarget), {}}},
        {QStringLiteral("TDlgMessageRecEdit"), {typeid(TDlgMessageRecEdit), {QStringLiteral("Recorder")}}},
        {QStringLiteral("TDlgDialogRule"),
         {typeid(TDlgDialogRule), {QStringLiteral("Limits"), QStringLiteral("SaveRule")}}},
    };
    return answers;
}

} // namespace

TEST_F(ProgramWindows, EveryDialogMessageTheProgramSendsReachesAnAnswer)
{
    const QStringList sent = SentDialogMessages(ProductionSources());
    // The scan sees the senders at all: the facade's plain questions are among them.
    ASSERT_TRUE(sent.contains(QStringLiteral("TDlgMessageConfirm"))) << sent.join(u' ').toStdString();
    TMessageManagerRemote &bus = TMessageManagerRemote::Instance();
    TFormManager &manager = *TFormManager::Instance();
    for (const QString &name : sent) {
        SCOPED_TRACE(name.toStdString());
        const auto answer = Answers().find(name);
        if (answer == Answers().end()) {
            ADD_FAILURE() << "sent by the program, unknown here: say who answers it";
            continue;
        }
        const TAnswer &who = answer->second;
        if (who.Windows.isEmpty()) {
            EXPECT_TRUE(bus.Reaches(who.Class)) << "nobody in the program answers it";
        }
        for (const QString &window : who.Windows) {
            manager.CreateForm(window);
            EXPECT_TRUE(bus.Reaches(who.Class))
                << "the window " << window.toStdString() << " does not answer it";
            manager.DestroyForm(window);
        }
    }
}
