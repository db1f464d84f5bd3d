#include "dbwindows/Data.Parameter.h"

#include "dbwindows/Data.ParamAgent.h"
#include "schema/Schema.ViewItems.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// One per process: the modal dialog is made once and filled anew by every console window that asks, so
// that it keeps the size its user gave it; it holds no window's data between two uses.
TFormParameter *TheInstance = nullptr;

} // namespace

TFormParameter::TFormParameter()
    : QDialog(nullptr), FListView(new QTreeView(this)),
      FButtonOk(new QPushButton(QStringLiteral("Ok"), this)),
      FButtonCancel(new QPushButton(QStringLiteral("Abbruch"), this))
{
    setObjectName(QStringLiteral("FormParameter"));
    setWindowTitle(QStringLiteral("Parameter"));
    FListView->setObjectName(QStringLiteral("ListView"));
    FListView->setRootIsDecorated(false);
    FButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    FButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    FButtonOk->setDefault(true);
    connect(FButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FButtonOk);
    buttons->addWidget(FButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FListView, 1);
    layout->addLayout(buttons);
    resize(340, 240);
}

TFormParameter::~TFormParameter() = default;

bool TFormParameter::Edit(TADODataSet &dataSet, TSchemaView &view, QWidget *form)
{
    if (!TheInstance) {
        TheInstance = new TFormParameter;
        // Owned by the application: freed when it ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, TheInstance, &QObject::deleteLater);
    }
    TFormParameter &dialog = *TheInstance;
    dialog.setWindowTitle(QStringLiteral("Parameter für ") + view.Name());
    if (form) {
        const QRect area =
            (form->screen() ? form->screen() : QApplication::primaryScreen())->availableGeometry();
        QRect frame(QPoint(), dialog.size());
        frame.moveCenter(form->frameGeometry().center());
        frame.moveLeft(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
        dialog.move(frame.topLeft());
    }
    // A new agent for every call: the list shows the view's parameters as they are now, also when a
    // view of the same name changed its fixed values since.
    dialog.FAgent = std::make_unique<TParamAgent>();
    TListFactory::BuildEntryList(dialog.FAgent.get(), dialog.FListView);
    dialog.FAgent->EditParams(dataSet, view);
    const bool ok = dialog.exec() == QDialog::Accepted;
    dialog.FAgent->EndParam(ok);
    return ok;
}
