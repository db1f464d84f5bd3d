#pragma once

#include "measurement/Rule.Classes.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Dialogs.Messaging.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The program around a dialog of the measurement: the main window with the form manager, and the
// answer to form requests on the dialog bus that the program's dialog handler gives (create, start,
// close and destroy a registered form).
class DialogFixture : public testing::Test
{
protected:
    DialogFixture()
    {
        Main = new QMainWindow;
        Main->setObjectName(QStringLiteral("MainForm"));
        Manager = TFormManager::Create(QStringLiteral("Main"), Main,
                                       QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        FormRequests = TMessageManagerRemote::Instance().Subscribe(
            typeid(TDlgMessageForm), [this](QObject *, TMessageRemote &message) {
                auto &request = static_cast<TDlgMessageForm &>(message);
                switch (request.Value.Op) {
                case foCreate:
                    Manager->CreateForm(request.Value.Name);
                    break;
                case foShow:
                    request.ModalResult = Manager->StartForm(request.Value.Name, request.Value.Command);
                    break;
                case foClose:
                    Manager->CloseForm(request.Value.Name);
                    break;
                case foDestroy:
                    Manager->DestroyForm(request.Value.Name);
                    break;
                }
            });
    }
    ~DialogFixture() override
    {
        TMessageManagerRemote::Instance().Unsubscribe(typeid(TDlgMessageForm), FormRequests);
        TFormManager::Free();
        delete Main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs user on the modal dialog of class D once it is shown; the test fails when none comes.
    template <class D>
    void WhenShown(std::function<void(D &dialog)> user)
    {
        QTimer::singleShot(0, [user] {
            D *dialog = nullptr;
            if (!WaitFor([&] {
                    return (dialog = qobject_cast<D *>(QApplication::activeModalWidget())) != nullptr;
                })) {
                ADD_FAILURE() << "no dialog shown";
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            user(*dialog);
        });
    }

    // A rule of the standard with its shipped and stored defaults.
    static PRule NewRule(TRichtlinie standard)
    {
        PRule rule = TRule::CreateRule(standard);
        rule->LoadDefault();
        return rule;
    }

    QMainWindow *Main;
    TFormManager *Manager;
    int FormRequests;
};
