/*
 * Lets the user switch the program to another database, either one read from the data-link files
 * of the common data folder or one typed into an embedded frame. Showing the dialog reloads the
 * list and refills the frame. List and frame each report through a callback whether their input
 * suffices, and the dialog keeps both answers so that OK can follow the current mode. OK and a
 * double click on the list both end in ApplyConnection, which opens the choice through
 * GetDataBuild. The list agent needs Load before Open has a record to work on.
 */
#include "dbwindows/Data.ConnectEdit.h"

#include "database/Data.Main.h"
#include "dbwindows/Data.ConnectFrame.h"
#include "foundation/base/Global.h"
#include "ui/controls/FormUtils.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/mvc/MVC.Entry.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.TypeFactory.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Converts a length meant for 96 dpi to the widget's vertical resolution. The division drops the
// fraction: 227 at 120 dpi is 27240 / 96, which gives 283.
int Scaled(const QWidget &widget, int pixels)
{
    return pixels * widget.logicalDpiY() / 96;
}

void CloseSeriesForms()
{
    TMessageDialog::CloseForm(QStringLiteral("Series.Define"));
    TMessageDialog::CloseForm(QStringLiteral("Series.Data"));
}

// The columns of the list of stored connections.
class TConnTypes : public TEntryTypeFactory
{
    void DefineTypes() override
    {
        AddColumn(QStringLiteral("Name"), QStringLiteral("Name"), genMAL, 140, etString,
                  QStringLiteral("Name der Datenbank"));
        AddColumn(QStringLiteral("DataBase"), QStringLiteral("Datenbank"), genFEM, 140, etString,
                  QStringLiteral("Datenbank-Typ"));
        AddColumn(QStringLiteral("Source"), QStringLiteral("Quelle"), genFEM, 200, etString,
                  QStringLiteral("Quelle von Datenbank"));
    }
};

} // namespace

// DataBase doubles as a test: Load treats a record whose DataBase is empty as one that cannot be
// the current connection.
TStoredConnection::TStoredConnection(const QString &fileName, const TConnectInfo &info)
    : FileName(fileName), ConnInfo(info), Name(info.DatabaseName()),
      DataBase(info.ConnectType.Provider != adoProvNone ? TConnectNames::AsString(info.ConnectType)
                                                        : QString()),
      Source(info.SourceName())
{}

TConnAgent::TConnAgent(QTreeView &view) : TSetAgent(nullptr, Entity)
{
    SetName(QStringLiteral("Connections"));
    TEntryTypeFactory::Build<TConnTypes>(
        *TypeBase(),
        std::make_unique<TEntryTypeSet>(QStringLiteral("Connections"), QStringLiteral("Verbindung"),
                                        QStringLiteral("Verbindungen"), Entity));
    FDataSet.SetEntity(Entity);
    TListFactory::BuildEntrySet(this, &view);
    // A list to choose from: nothing in it is edited.
    Entries()->SetCanEdit({});
    view.setRootIsDecorated(false);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    Adapter()->SetOnSelected([this](int, int dataID) { SelectionChanged(dataID); });
    TRemoteEntries::Instance().Add(Name(), this);
}

// The first value of the record is the Name column, because DefineTypes adds that one first. A
// record without values gets an empty caption.
QString TConnAgent::ItemCaption(TEntry *entry)
{
    const TEntryList *record = entry->EntryList();
    return record->Count() > 0 ? record->Items(0)->Value().toString() : QString();
}

void TConnAgent::Load()
{
    // The cursor works directly on FConnList through a pointer, so it is closed before the list is
    // emptied and opened again once the list is complete.
    FDataSet.Close();
    FConnList.clear();
    FSelected = 0;
    TDataConnect &connect = GetDataBuild();
    const QString stored = TDataConnect::UdlFileName();
    const TConnectInfo current = connect.LoadUDL(stored);
    const QDir folder(CommonDataFolder());
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*.udl")}, QDir::Files, QDir::Unsorted)) {
        // The stored file is left out of the scan, compared by absolute path without regard to
        // case, because it is added separately below if no other file holds the same connection.
        if (file.absoluteFilePath().compare(QFileInfo(stored).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            continue;
        FConnList.push_back(std::make_unique<TStoredConnection>(file.absoluteFilePath(),
                                                                connect.LoadUDL(file.absoluteFilePath())));
    }
    // A missing stored connection has no kind to name.
    const auto isCurrent = [&](const std::unique_ptr<TStoredConnection> &connection) {
        return !connection->DataBase.isEmpty() && connection->ConnInfo.IsEqual(current);
    };
    // The stored connection heads the list unless another file holds it (a created database's numbered
    // copy does): one database is never listed twice.
    if (std::none_of(FConnList.begin(), FConnList.end(), isCurrent))
        FConnList.insert(FConnList.begin(), std::make_unique<TStoredConnection>(stored, current));
    // Searched after the insertion, which shifts the positions. With files A and B where B equals
    // the stored connection, nothing is inserted and chosen is 2. If neither equals it, the stored
    // one goes to the front and chosen is 1. A stored record without provider is inserted too but
    // does not match, which leaves chosen at 0.
    const auto found = std::find_if(FConnList.begin(), FConnList.end(), isCurrent);
    const int chosen = found == FConnList.end() ? 0 : int(found - FConnList.begin()) + 1;
    FDataSet.Open();
    // A data id given to the load reads that record alone; the list shows them all.
    TSetAgent::Load(&FDataSet, 0);
    if (chosen) {
        Adapter()->SelectItem(Entity, FDataSet.IdFromIndex(chosen - 1));
        // The view reports only a change: a row that was current already is chosen as well.
        FSelected = chosen;
    }
    // Reported even when nothing was chosen, so that an answer left from an earlier load does not
    // keep OK enabled.
    if (OnValid)
        OnValid(FSelected > 0);
}

void TConnAgent::Open()
{
    // Positions start at 1. Without this test a selection of 0 would index the list at -1,
    // converted to a huge unsigned number.
    if (FSelected < 1)
        return;
    const TStoredConnection &chosen = *FConnList[std::size_t(FSelected - 1)];
    GetDataBuild().Open(chosen.ConnInfo, chosen.FileName);
}

void TConnAgent::SelectionChanged(int dataID)
{
    // The id is turned into a 0-based index and raised by one, so the third record gives 3 and 0
    // stays free to mean no choice.
    FSelected = FDataSet.IndexFromId(dataID) + 1;
    if (OnValid)
        OnValid(FSelected > 0);
}

TFormConnectEdit::TFormConnectEdit(QWidget *parent)
    : TFormOC(parent), FListView(new QTreeView(ClientArea())),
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
    // The answer is stored even while the frame is in use. SetNewMode reads it when the user
    // switches back, so OK is right without asking the list again.
    FListAgent->OnValid = [this](bool chosen) {
        FListValid = chosen;
        if (!FNewMode)
            ButtonOk()->setEnabled(chosen);
    };
    // Installing the callback calls it at once with false. FNewMode is still false then, so the
    // call sets the flag and leaves OK alone.
    FFrame->SetOnValid([this](bool complete) {
        FFrameValid = complete;
        if (FNewMode)
            ButtonOk()->setEnabled(complete);
    });
    connect(FButtonNew, &QPushButton::clicked, this, [this] { SetNewMode(!FNewMode); });
    // Ends the dialog with done because accept would run ApplyConnection, and so open the
    // connection, a second time.
    connect(FListView, &QTreeView::doubleClicked, this, [this] {
        if (!FNewMode && ApplyConnection())
            done(QDialog::Accepted);
    });
    // Brings the widgets in line with list mode. Both flags are still false here, so OK starts
    // disabled until Load reports a choice.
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
    // Each mode has its own stored answer, so a complete new connection does not enable OK for a
    // list without a choice, nor the other way round.
    ButtonOk()->setEnabled(value ? FFrameValid : FListValid);
}

bool TFormConnectEdit::ApplyConnection()
{
    try {
        // Comes before the attempt to open, so the series windows are closed even if opening then
        // fails.
        CloseSeriesForms();
        // A new connection has no data-link file of its own and passes an empty file name, while a
        // stored one passes the file it was read from.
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

// The base class closes the dialog, so it is called only after the connection has been opened.
// Otherwise the window stays for another try.
void TFormConnectEdit::accept()
{
    if (ApplyConnection())
        TFormOC::accept();
}

void TFormConnectEdit::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Midlight));
    FListAgent->Load();
    // The frame takes over the record before ShowFrame runs, because the placeholder is cut from
    // the protected password that InitControls stores.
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
    // Closing merely hides the dialog and the frame lives on, so the password field is emptied
    // here.
    FFrame->HideFrame();
    TFormOC::hideEvent(event);
}
