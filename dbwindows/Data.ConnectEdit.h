#pragma once

#include "dbaccess/Db.ConnectNames.h"
#include "ui/controls/OCForm.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Data.List.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;
class TFrameConnectNew;

// One stored connection: a data-link file of the common data folder and its record, a record of the
// list with the database's name, the kind of connection and the source.
struct TStoredConnection
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString DataBase MEMBER DataBase)
    Q_PROPERTY(QString Source MEMBER Source)

public:
    TStoredConnection() = default;
    TStoredConnection(const QString &fileName, const TConnectInfo &info);

    QString FileName;
    TConnectInfo ConnInfo;
    QString Name;
    // Empty for a record without provider (no stored connection yet).
    QString DataBase;
    QString Source;
};

// The stored connections as the list of the connect window shows them, an agent of the model-view
// framework reachable by remote control as "Connections": the stored connection "Morvellant.UDL" and
// every other data-link file of the common data folder, the one equal to the stored connection chosen.
class TConnAgent : public TSetAgent
{
public:
    static constexpr int Entity = 1;

    // Binds itself to the view.
    explicit TConnAgent(QTreeView &view);

    // Reads the connections and shows them, choosing the current one.
    void Load();
    // Opens the chosen connection and saves it as the stored one and into its own file.
    void Open();
    // 1-based position of the chosen connection; 0 for none.
    int Selected() const { return FSelected; }
    std::function<void(bool chosen)> OnValid;

    // The database's name.
    QString ItemCaption(TEntry *entry) override;

private:
    void SelectionChanged(int dataID);

    TListCursor<TStoredConnection>::TList FConnList;
    TListCursor<TStoredConnection> FDataSet{&FConnList};
    int FSelected = 0;
};

// "Connect": switches the program to a stored connection or to a new one made in the frame. Modal.
class TFormConnectEdit : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormConnectEdit(QWidget *parent = nullptr);
    ~TFormConnectEdit() override;

    bool NewMode() const { return FNewMode; }
    void SetNewMode(bool value);
    // Opens what the window shows; a failure is shown and leaves the window open. True on success.
    bool ApplyConnection();

    QTreeView *ListView() const { return FListView; }
    TFrameConnectNew *Frame() const { return FFrame; }
    QPushButton *ButtonNew() const { return FButtonNew; }
    TConnAgent &Agent() const { return *FListAgent; }

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QTreeView *FListView;
    QLabel *FLabelProvider;
    TFrameConnectNew *FFrame;
    QPushButton *FButtonNew;
    std::unique_ptr<TConnAgent> FListAgent;
    bool FNewMode = false;
    bool FListValid = false;
    bool FFrameValid = false;
};
