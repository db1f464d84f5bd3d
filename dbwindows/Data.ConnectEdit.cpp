#include "dbwindows/Data.ConnectEdit.h"

#include "database/Data.Main.h"
#include "dbwindows/Data.ConnectFrame.h"
#include "foundation/base/Global.h"
#include "ui/controls/FormUtils.h"
#include "ui/dialogs/Dialogs.Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

int Scaled(const QWidget &widget, int pixels)
{
    return pixels * widget.logicalDpiY() / 96;
}

void CloseSeriesForms()
{
    TMessageDialog::CloseForm(QStringLiteral("Series.Define"));
    TMessageDialog::CloseForm(QStringLiteral("Series.Data"));
}

} // namespace

TConnAgent::TConnAgent(QTreeWidget &view) : FView(view)
{
    FView.setColumnCount(3);
    FView.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Datenbank"), QStringLiteral("Quelle")});
    FView.headerItem()->setToolTip(0, QStringLiteral("Name der Datenbank"));
    FView.headerItem()->setToolTip(1, QStringLiteral("Datenbank-Typ"));
    FView.headerItem()->setToolTip(2, QStringLiteral("Quelle von Datenbank"));
    FView.setRootIsDecorated(false);
    FView.setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(&FView, &QTreeWidget::itemSelectionChanged, &FView, [this] { SelectionChanged(); });
}

void TConnAgent::Load()
{
    FView.clear();
    FConnList.clear();
    FSelected = 0;
    TDataConnect &connect = GetDataBuild();
    const QString stored = TDataConnect::UdlFileName();
    const TConnectInfo current = connect.LoadUDL(stored);
    FConnList.push_back({stored, current});
    const QDir folder(CommonDataFolder());
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*.udl")}, QDir::Files, QDir::Unsorted)) {
        if (file.absoluteFilePath().compare(QFileInfo(stored).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            continue;
        FConnList.push_back({file.absoluteFilePath(), connect.LoadUDL(file.absoluteFilePath())});
    }
    int chosen = 0;
    for (std::size_t i = 0; i < FConnList.size(); ++i) {
        const TConnectInfo &info = FConnList[i].ConnInfo;
        // A missing stored connection has no kind to name.
        const bool known = info.ConnectType.Provider != adoProvNone;
        new QTreeWidgetItem(&FView, {info.DatabaseName(),
                                     known ? TConnectNames::AsString(info.ConnectType) : QString(),
                                     info.SourceName()});
        if (!chosen && known && info.IsEqual(current))
            chosen = int(i) + 1;
    }
    if (chosen)
        FView.setCurrentItem(FView.topLevelItem(chosen - 1));
    SelectionChanged();
}

void TConnAgent::Open()
{
    if (FSelected < 1)
        return;
    const TStoredConnection &chosen = FConnList[std::size_t(FSelected - 1)];
    GetDataBuild().Open(chosen.ConnInfo, chosen.FileName);
}

void TConnAgent::SelectionChanged()
{
    const QList<QTreeWidgetItem *> items = FView.selectedItems();
    FSelected = items.isEmpty() ? 0 : FView.indexOfTopLevelItem(items.first()) + 1;
    if (OnValid)
        OnValid(FSelected > 0);
}

TFormConnectEdit::TFormConnectEdit(QWidget *parent)
    : TFormOC(parent), FListView(new QTreeWidget(ClientArea())),
      FLabelProvider(new QLabel(QStringLiteral("Für welchen Provider soll eine Verbindung erstellt werden?"),
                                ClientArea())),
      FFrame(new TFrameConnectNew(TFrameConnectNew::fuConnect, ClientArea())),
      FButtonNew(new QPushButton(ClientArea())), FListAgent(std::make_unique<TConnAgent>(*FListView))
{
    setObjectName(QStringLiteral("Connect"));
    setWindowTitle(QStringLiteral("Datenbank verbinden"));
    FListView->setObjectName(QStringLiteral("ListView"));
    FButtonNew->setObjectName(QStringLiteral("ButtonNew"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(FListView, 1);
    layout->addWidget(FButtonNew, 0, Qt::AlignLeft);
    layout->addWidget(FLabelProvider);
    layout->addWidget(FFrame, 1);
    FListAgent->OnValid = [this](bool chosen) {
        FListValid = chosen;
        if (!FNewMode)
            ButtonOk()->setEnabled(chosen);
    };
    FFrame->SetOnValid([this](bool complete) {
        FFrameValid = complete;
        if (FNewMode)
            ButtonOk()->setEnabled(complete);
    });
    connect(FButtonNew, &QPushButton::clicked, this, [this] { SetNewMode(!FNewMode); });
    connect(FListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!FNewMode && ApplyConnection())
            done(QDialog::Accepted);
    });
    SetNewMode(false);
}

TFormConnectEdit::~TFormConnectEdit() = default;

void TFormConnectEdit::SetNewMode(bool value)
{
    FNewMode = value;
    FButtonNew->setText(QStringLiteral("Neue Verbindung") +
                        (value ? QStringLiteral("  <<") : QStringLiteral("  >>")));
    FListView->setEnabled(!value);
    FFrame->setVisible(value);
    FLabelProvider->setVisible(value);
    resize(width(), Scaled(*this, value ? 564 : 227));
    ButtonOk()->setEnabled(value ? FFrameValid : FListValid);
}

bool TFormConnectEdit::ApplyConnection()
{
    try {
        CloseSeriesForms();
        if (FNewMode)
            GetDataBuild().Open(FFrame->BuildConnect(), QString());
        else
            FListAgent->Open();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
        return false;
    }
}

void TFormConnectEdit::accept()
{
    if (ApplyConnection())
        TFormOC::accept();
}

void TFormConnectEdit::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Midlight));
    FListAgent->Load();
    FFrame->InitControls(GetDataBuild().UdlConnInfo());
    FFrame->ShowFrame();
    TFormOC::showEvent(event);
}

void TFormConnectEdit::closeEvent(QCloseEvent *event)
{
    // Hidden, not freed: a dialog freed while its modal loop ends reports Cancel. The list is read again
    // on every show; a new connection being edited is kept.
    SetCloseAction(this, caHide);
    TFormOC::closeEvent(event);
}

void TFormConnectEdit::hideEvent(QHideEvent *event)
{
    FFrame->HideFrame();
    TFormOC::hideEvent(event);
}
