#pragma once

#include "dbaccess/Db.Console.h"

#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class TDBGridX;
class TFormHexDump;

// "Datenbank Konsole": the window of the console engine. The user picks a source and an item of it or
// types SQL, and browses the records in the data grid; Blob fields show their bytes in a hex dump.
// No Q_OBJECT: it has no signals of its own, and moc cannot read the engine's header.
class TFormConsole : public QWidget, public IConsole
{
public:
    // A grid column is never made wider than this when a data set is shown.
    static constexpr int MaxColumnWidth = 150;

    explicit TFormConsole(QWidget *parent = nullptr);
    ~TFormConsole() override;

    // The engine working through this window, owned.
    void SetConsole(std::unique_ptr<TSchemaConsole> console);
    TSchemaConsole *Console() const { return FConsole.get(); }

    TDBGridX *DBGrid() const { return FDBGrid; }
    QPlainTextEdit *SqlText() const { return FSqlText; }
    QPushButton *ButtonExecute() const { return FButtonExecute; }
    QSpinBox *Records() const { return FRecords; }
    QComboBox *SourceSelect() const { return FSourceSelect; }
    QComboBox *TableSelect() const { return FTableSelect; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    QAction *MenuExport() const { return FMenuExport; }
    TFormHexDump *HexDump() const { return FHexDump; }

    // IConsole
    void SetSourceItems(const QStringList &items) override;
    void SetTableItems(const QStringList &items) override;
    void SetTableIndex(int index) override;
    int GetTableIndex() override;
    void SetSourceIndex(int index) override;
    int GetSourceIndex() override;
    void SetSqlText(const QString &text) override;
    QString GetSqlText() override;
    void ShowDataSet(TADODataSet *dataSet) override;
    bool EditParameters(TADODataSet &dataSet, TSchemaView &view) override;

private:
    // Runs an action of the engine; its failures are shown, the window stays.
    template <class F>
    void Run(F action);
    // The bytes of the cell when it is a Blob field; false for another cell.
    bool BlobBytes(const QModelIndex &index, QByteArray &bytes) const;
    void ShowBlob(const QModelIndex &index, bool create);
    void Navigate(int step);

    std::unique_ptr<TSchemaConsole> FConsole;
    TDBGridX *FDBGrid;
    QPlainTextEdit *FSqlText;
    QSplitter *FSplitter;
    QPushButton *FButtonExecute;
    QSpinBox *FRecords;
    QComboBox *FSourceSelect;
    QComboBox *FTableSelect;
    QMenu *FPopupMenu;
    QAction *FMenuExport;
    TFormHexDump *FHexDump = nullptr;
};
