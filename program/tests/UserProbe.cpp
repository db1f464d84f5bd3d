// A library that a test preloads into the real program to stand where its user sits: it reads every
// message box the program shows into the file that MORV_USER_PROBE_LOG names (one line each, after the
// file it was opening) and presses the box's default button, as a user who has read it. With
// MORV_USER_PROBE_OPEN (file names, one a line) it opens each file in turn through the main window's
// "Öffnen ..." command and its file dialog, once nothing modal is open, and writes "done" at the end. With
// MORV_USER_PROBE_SAVE it types that name into the first dialog that asks where to save, and saves. With
// MORV_USER_PROBE_CHOOSE (file names, one a line) it chooses each in turn in the next dialog that asks for a
// file to open, other than the one of the main window's "Öffnen ..." command.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <utility>

namespace {

class TUserProbe : public QObject
{
public:
    TUserProbe()
        : m_log(qEnvironmentVariable("MORV_USER_PROBE_LOG")),
          m_saveAs(qEnvironmentVariable("MORV_USER_PROBE_SAVE"))
    {
        const QString open = qEnvironmentVariable("MORV_USER_PROBE_OPEN");
        if (!open.isEmpty())
            m_pending = open.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_choose =
            qEnvironmentVariable("MORV_USER_PROBE_CHOOSE").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_opening = !m_pending.isEmpty();
        connect(&m_timer, &QTimer::timeout, this, &TUserProbe::Look);
        m_timer.start(50);
    }

private:
    void Write(const QString &line)
    {
        QFile file(m_log);
        if (file.open(QIODevice::Append))
            file.write((line + QLatin1Char('\n')).toUtf8());
    }

    void Look()
    {
        // A dialog that was answered and closed may be shown again (windows keep theirs) for the next file.
        if (m_chosenIn && !m_chosenIn->isVisible())
            m_chosenIn = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && !box->property("probeRead").toBool())
                Read(*box);
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (dialog->acceptMode() == QFileDialog::AcceptSave && !m_saveAs.isEmpty())
                Answer(*dialog, std::exchange(m_saveAs, QString()));
            else if (dialog->acceptMode() == QFileDialog::AcceptOpen &&
                     dialog->objectName() != QLatin1String("OpenDialog") && dialog != m_chosenIn &&
                     !m_choose.isEmpty()) {
                m_chosenIn = dialog;
                m_current = m_choose.takeFirst();
                Answer(*dialog, m_current);
            }
        }
        if (m_opening)
            OpenNext();
    }

    void Read(QMessageBox &box)
    {
        box.setProperty("probeRead", true);
        QString text = box.text();
        if (!box.informativeText().isEmpty())
            text += QLatin1Char(' ') + box.informativeText();
        Write(m_current + QLatin1Char('\t') + text.replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QAbstractButton *button = box.defaultButton();
        if (!button)
            button = box.escapeButton();
        if (!button && !box.buttons().isEmpty())
            button = box.buttons().constFirst();
        if (button)
            QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    static void Answer(QFileDialog &dialog, const QString &fileName)
    {
        // A shown dialog leaves the name field alone while it has the focus.
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        dialog.selectFile(fileName);
        QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog &>(dialog).accept(); });
    }

    void OpenNext()
    {
        QMainWindow *main = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("FormMain") && widget->isVisible())
                main = qobject_cast<QMainWindow *>(widget);
        if (!main)
            return;
        auto *dialog = main->findChild<QFileDialog *>(QStringLiteral("OpenDialog"));
        if (dialog && dialog->isVisible()) {
            if (dialog->property("probeFor").toString() != m_current) {
                dialog->setProperty("probeFor", m_current);
                Answer(*dialog, m_current);
            }
            return;
        }
        auto *open = main->findChild<QAction *>(QStringLiteral("FileOpen"));
        if (!open || m_busy || QApplication::activeModalWidget())
            return;
        if (m_pending.isEmpty()) {
            m_opening = false;
            m_current.clear();
            Write(QStringLiteral("done"));
            return;
        }
        m_current = m_pending.takeFirst();
        // The command runs its dialog in an event loop of its own and returns once the file is open.
        m_busy = true;
        QTimer::singleShot(0, open, [this, open] {
            // An error the command raises reaches the program's own handler past this call.
            const auto idle = qScopeGuard([this] { m_busy = false; });
            open->trigger();
        });
    }

    QString m_log;
    QString m_saveAs;
    QStringList m_pending;
    bool m_opening = false;
    bool m_busy = false;
    QString m_current;
    QStringList m_choose;
    // The dialog the last chosen file was given to, while it is open.
    QPointer<QFileDialog> m_chosenIn;
    QTimer m_timer;
};

void StartProbe()
{
    if (qEnvironmentVariableIsEmpty("MORV_USER_PROBE_LOG"))
        return;
    auto *probe = new TUserProbe;
    // The program's own children (the web engine's processes, which have no widgets) are not where the
    // user sits.
    for (const char *name : {"LD_PRELOAD", "MORV_USER_PROBE_LOG", "MORV_USER_PROBE_OPEN",
                             "MORV_USER_PROBE_SAVE", "MORV_USER_PROBE_CHOOSE"})
        qunsetenv(name);
    probe->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
