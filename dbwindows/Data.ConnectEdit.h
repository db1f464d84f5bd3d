#pragma once

#include "dbaccess/Db.ConnectNames.h"
#include "ui/controls/OCForm.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class TFrameConnectNew;

// One stored connection: a data-link file of the common data folder and its record.
struct TStoredConnection
{
    QString FileName;
    TConnectInfo ConnInfo;
};

// The stored connections as the list of the connect window shows them: the stored connection
// "Morvellant.UDL" and every other data-link file of the common data folder, the one equal to the stored
// connection chosen.
class TConnAgent
{
public:
    explicit TConnAgent(QTreeWidget &view);

    // Reads the connections and shows them, choosing the current one.
    void Load();
    // Opens the chosen connection and saves it as the stored one and into its own file.
    void Open();
    // 1-based position of the chosen connection; 0 for none.
    int Selected() const { return FSelected; }
    const std::vector<TStoredConnection> &Connections() const { return FConnList; }
    std::function<void(bool chosen)> OnValid;

private:
    void SelectionChanged();

    QTreeWidget &FView;
    std::vector<TStoredConnection> FConnList;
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

    QTreeWidget *ListView() const { return FListView; }
    TFrameConnectNew *Frame() const { return FFrame; }
    QPushButton *ButtonNew() const { return FButtonNew; }
    TConnAgent &Agent() const { return *FListAgent; }

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QTreeWidget *FListView;
    QLabel *FLabelProvider;
    TFrameConnectNew *FFrame;
    QPushButton *FButtonNew;
    std::unique_ptr<TConnAgent> FListAgent;
    bool FNewMode = false;
    bool FListValid = false;
    bool FFrameValid = false;
};
