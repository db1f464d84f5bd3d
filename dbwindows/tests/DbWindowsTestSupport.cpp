#include "DbWindowsTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

void WhenModal(const std::function<bool(QWidget *)> &match, const std::function<void(QWidget *)> &action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    // Wall time, not a count of turns: on a loaded machine the dialog may take seconds to come up, and a
    // watcher that gave up before it did would leave its modal loop waiting for ever.
    auto deadline = std::make_shared<QDeadlineTimer>(30000);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool found = modal && modal->isVisible() && match(modal);
        if (found || deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
        if (!found)
            return;
        const QPointer<QWidget> shown = modal;
        action(modal);
        // An action that ended early (a failed assertion) left the dialog open: its modal loop would
        // never end, so the test fails here and the dialog is closed for it.
        if (shown && shown->isVisible()) {
            ADD_FAILURE() << "The dialog " << shown->objectName().toStdString()
                          << " was still open after the test's action.";
            if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
                dialog->reject();
            else
                shown->close();
        }
    });
    timer->start();
}

void SaveShot(QWidget &window, const QString &name)
{
    if (const QByteArray folder = qgetenv("MORV_SCREENSHOTS"); !folder.isEmpty())
        window.grab().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
}

void Click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void TypeInto(QWidget *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void Choose(QComboBox *combo, int index)
{
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    const QModelIndex item = list->model()->index(index, 0);
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}
